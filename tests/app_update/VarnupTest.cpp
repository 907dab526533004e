// The updater itself: its switches and exit codes, the product page it
// opens (web addresses only) once the program's process has ended, and the
// whole road from a real check in another process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/child_process.h"
#include "../support/test_support.h"
#include "win32/modules.h"

namespace {

int RunProgram(const std::vector<std::string>& argv, pid_t* started = nullptr) {
  const ChildEnd end = RunChild(argv);
  if (started) *started = end.pid;
  return end.ended && WIFEXITED(end.status) ? WEXITSTATUS(end.status) : -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A data folder whose settings name the product page, and a browser that
// records what it is asked to open and who asked.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home.path() + "/Lumivex");
    SetProductPage("https://www.example.org/zoomdeck");
    std::filesystem::create_directories(home.path() + "/bin");
    const std::string browser = home.Write("bin/xdg-open",
                                           "#!/bin/sh\n"
                                           "d=\"$(dirname \"$0\")\"\n"
                                           "tr '\\0' '\\n' < /proc/$PPID/cmdline > \"$d/asker.tmp\"\n"
                                           "printf '%s\\n' \"$@\" > \"$d/opened.tmp\"\n"
                                           "if [ -n \"$WATCHED_PID\" ]; then\n"
                                           "  if kill -0 \"$WATCHED_PID\" 2>/dev/null; then echo alive; else echo gone; fi"
                                           " > \"$d/watched\"\n"
                                           "fi\n"
                                           "mv \"$d/asker.tmp\" \"$d/asker\"; mv \"$d/opened.tmp\" \"$d/opened\"\n");
    chmod(browser.c_str(), 0755);
    path.emplace("PATH", (home.path() + "/bin:" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")).c_str());
    data.emplace("XDG_DATA_HOME", home.path().c_str());
  }
  void SetProductPage(const std::string& url) {
    home.Write("Lumivex/config.ini", "[Lumivex]\nProductPageUrl=" + url + "\n");
  }
  std::string Opened() const { return ReadAll(home.path() + "/bin/opened"); }
  std::string Asker() const { return ReadAll(home.path() + "/bin/asker"); }
  static std::string Varnup() { return ProgramFolder() + "/Varnup"; }
  static std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }
  // The id of a process that has ended.
  static std::string EndedPid() {
    pid_t pid = 0;
    RunProgram({"/bin/true"}, &pid);
    return std::to_string(pid);
  }

  TempDir home;
  std::optional<ScopedEnv> path, data;
};

TEST_F(Updater, MissingOrMalformedSwitchesEndWithCode2AndOpenNothing) {
  const std::string app = "/appfile=" + Self(), ppid = "/ppid=" + EndedPid(), ver = "/verinfo=1.0.427";
  const std::vector<std::vector<std::string>> bad = {
      {},
      {app, ppid},
      {app, ver},
      {ppid, ver},
      {app, ppid, ver, "/extra=1"},
      {app, ppid, ver, ver},
      {app, ppid, ver, "loose"},
      {app, "/ppid=", ver},
      {app, "/ppid=12x", ver},
      {app, "/ppid=-5", ver},
      {app, "/ppid=0", ver},
      {"/appfile=relative/Lumivex", ppid, ver},
      {"/appfile=/no/such/program", ppid, ver},
      {app, ppid, "/verinfo="},
      {app, ppid, "verinfo=1"},
  };
  for (const auto& args : bad) {
    std::vector<std::string> argv = {Varnup()};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(2, RunProgram(argv)) << testing::PrintToString(args);
  }
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/bin/opened"));
}

TEST_F(Updater, OpensTheProductPageOnceTheProgramHasEnded) {
  EXPECT_EQ(0, RunProgram({Varnup(), "/APPFILE=" + Self(), "/ppid=" + EndedPid(), "/verinfo=1.0 beta"}));
  EXPECT_EQ("https://www.example.org/zoomdeck\n", Opened());
}

// Starts argv with this process's environment, to end with the test process
// at the latest; -1 when it cannot start.
pid_t Start(const std::vector<std::string>& argv) { return SpawnTied(argv); }

// True once the process holds a handle that waits for another process's end.
bool HoldsAProcessHandle(pid_t pid) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(fd.path(), linkError).string() == "anon_inode:[pidfd]") return true;
  }
  return false;
}

// Waits for the child to end (60 s guard); its exit code, or -1.
int WaitForEnd(pid_t pid) {
  int status = 0;
  return WaitForChild(pid, status) && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Updater, WaitsForALiveProgramAndOpensThePageOnlyAfterItEnded) {
  const pid_t program = Start({"/bin/sleep", "600"});
  ASSERT_GT(program, 0);
  ScopedEnv watched("WATCHED_PID", std::to_string(program).c_str());
  const pid_t updater = Start({Varnup(), "/appfile=" + Self(), "/ppid=" + std::to_string(program), "/verinfo=1.0"});
  ASSERT_GT(updater, 0);
  // The updater is waiting once it holds a handle on the program's process.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool waiting = false, ended = false;
  while (!waiting && !ended && std::chrono::steady_clock::now() < giveUp) {
    waiting = HoldsAProcessHandle(updater);
    ended = !waiting && waitpid(updater, &status, WNOHANG) == updater;
    if (!waiting && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(waiting) << "the updater did not wait for the program";
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/bin/opened")) << "opened while the program ran";
  kill(program, SIGTERM);
  waitpid(program, nullptr, 0);
  if (!ended) {
    EXPECT_EQ(0, WaitForEnd(updater));
  }
  EXPECT_EQ("https://www.example.org/zoomdeck\n", Opened());
  EXPECT_EQ("gone\n", ReadAll(home.path() + "/bin/watched"));
}

TEST_F(Updater, OnlyWebPagesAreOpened) {
  for (const char* page : {"file:///etc/passwd", "javascript:alert(1)", "", "/usr/bin/xterm"}) {
    SetProductPage(page);
    EXPECT_EQ(3, RunProgram({Varnup(), "/appfile=" + Self(), "/ppid=" + EndedPid(), "/verinfo=1"})) << page;
  }
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/bin/opened"));
}

TEST_F(Updater, ARealCheckStartsTheUpdaterWhichWaitsForTheProgramAndOpensThePage) {
  const std::string child = std::string(LUMIVEX_BINARY_DIR) + "/tests/update-child/update_check_child";
  pid_t childPid = 0;
  ASSERT_EQ(0, RunProgram({child}, &childPid)) << "the check did not start the updater";
  // The updater runs on by itself; give it the time a slow machine needs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(home.path() + "/bin/opened") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ("https://www.example.org/zoomdeck\n", Opened());
  const std::string expected = std::string(LUMIVEX_BINARY_DIR) + "/tests/update-child/Varnup\n" +
                               "/appfile=" + std::filesystem::canonical(child).string() + "\n" +
                               "/ppid=" + std::to_string(childPid) + "\n" + "/verinfo=1.0.427 beta\n";
  EXPECT_EQ(expected, Asker());
}

}  // namespace
