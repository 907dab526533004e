// Real crashes of a child process that went through start-up's crash-report
// step: exactly one report reaches the log server, the answer is shown, and
// the child still ends with its own signal, also when the server is dead or
// silent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "../support/child_process.h"
#include "../support/refused_port.h"
#include "TestHttpServer.h"

namespace {

const char kChild[] = LUMIVEX_BINARY_DIR "/tests/crash-child/crash_report_child";

class CrashProcessTest : public ::testing::Test {
 protected:
  void WriteConfig(const std::string& logServer, const std::string& extra = "") {
    std::filesystem::create_directories(home_.path() + "/Lumivex");
    std::ofstream(home_.path() + "/Lumivex/config.ini")
        << "[Lumivex]\nLogServer=" << logServer << "\nVersionInfo=2.1.7\nMachineCode=app-key-9\nUserId=u42\n"
        << extra;
  }

  ChildEnd Run(const std::string& mode) {
    // No core files from the deliberate crashes.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    return RunChild({kChild, mode}, {"XDG_DATA_HOME=" + home_.path(), "no_proxy=*"});
  }

  TempDir home_;
};

TEST_F(CrashProcessTest, ACrashSendsOneReportAndEndsWithItsSignal) {
  struct Case {
    const char* mode;
    int signal;
  } cases[] = {{"segv", SIGSEGV}, {"abort", SIGABRT}, {"segv-thread", SIGSEGV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TestHttpServer server;
    server.SetAnswer("report 17 saved");
    WriteConfig(server.Url("/DoLoadLog.php"));
    ChildEnd end = Run(c.mode);
    ASSERT_TRUE(end.ended);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status << "\n" << end.err;
    EXPECT_EQ(WTERMSIG(end.status), c.signal);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << end.err;
    EXPECT_EQ(requests[0].method + " " + requests[0].target, "POST /DoLoadLog.php");
    std::string sig = std::to_string(c.signal);
    EXPECT_TRUE(std::regex_match(requests[0].body,
                                 std::regex("exception=signal " + sig + " \\(SIG[A-Z]+\\) at address 0x[0-9a-f]+, "
                                            "process [0-9]+, thread [0-9]+&mcode=app-key-9&uid=u42&vform=2\\.1\\.7")))
        << requests[0].body;
    // The answer was shown (without a display a box is a line on standard error).
    EXPECT_NE(end.err.find("[提示] report 17 saved"), std::string::npos) << end.err;
  }
}

TEST_F(CrashProcessTest, ADeadOrSilentServerDoesNotHoldTheCrashedProcess) {
  TestHttpServer silent;
  RefusedPort closed;
  struct Case {
    std::string url;
    const char* shown;
  } cases[] = {
      {closed.Url("/DoLoadLog.php"), "[错误] Couldn't connect to server"},
      {silent.Url("/silent/DoLoadLog.php"), "[错误] Timeout was reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The production limits (5 s and 10 s) lowered for the test's sake.
    WriteConfig(c.url, "LogConnectTimeoutMs=300\nLogTotalTimeoutMs=500\n");
    ChildEnd end = Run("segv");
    ASSERT_TRUE(end.ended);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << end.err;
    EXPECT_EQ(WTERMSIG(end.status), SIGSEGV);
    EXPECT_NE(end.err.find(c.shown), std::string::npos) << end.err;
  }
  EXPECT_EQ(silent.Requests().size(), 1u);
}

TEST_F(CrashProcessTest, TheLoaderClassReachesTheModuleBesideTheProgram) {
  ChildEnd end = Run("loader");
  ASSERT_TRUE(end.ended);
  ASSERT_TRUE(WIFEXITED(end.status)) << end.err;
  EXPECT_EQ(WEXITSTATUS(end.status), 0) << end.err;
  EXPECT_EQ(end.err, "");  // no box
}

}  // namespace
