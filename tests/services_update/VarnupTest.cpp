// The updater itself: its switches and exit codes, the product page it
// opens (web addresses only) once the program's process has ended, and the
// whole road from a real check in another process.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// Runs argv as a child and reduces the outcome to one number: the exit code when the child ended
// normally, else -1. A child killed by a signal, or one that did not end, can then never match an
// expected code such as 0, 2 or 3. When started is given, it receives the child's pid.
int RunProgram(const std::vector<std::string>& argv, pid_t* started = nullptr) {
  const ChildEnd end = RunChild(argv);
  if (started) *started = end.pid;
  return end.ended && WIFEXITED(end.status) ? WEXITSTATUS(end.status) : -1;
}

// A file that cannot be opened reads as an empty string, because nothing is extracted from the
// unopened stream buffer.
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
  // Gives each test its own home folder holding the settings and the fake browser. PATH is
  // extended so that this xdg-open is found first, and XDG_DATA_HOME points at the folder that
  // holds Lumivex/config.ini.
  void SetUp() override {
    std::filesystem::create_directories(home.path() + "/Lumivex");
    SetProductPage("https://www.example.org/zoomdeck");
    std::filesystem::create_directories(home.path() + "/bin");
    // The script writes the asker's NUL-separated command line and its own arguments to .tmp
    // files, then renames them, asker before opened. Once "opened" exists, both files are
    // complete, which the polling test relies on.
    const std::string browser = home.Write("bin/xdg-open",
                                           "#!/bin/sh\n"
                                           "d=\"$(dirname \"$0\")\"\n"
                                           "tr '\\0' '\\n' < /proc/$PPID/cmdline > \"$d/asker.tmp\"\n"
                                           "printf '%s\\n' \"$@\" > \"$d/opened.tmp\"\n"
                                           "mv \"$d/asker.tmp\" \"$d/asker\"; mv \"$d/opened.tmp\" \"$d/opened\"\n");
    chmod(browser.c_str(), 0755);
    // When PATH is unset, the standard system folders follow the fake browser's folder.
    path.emplace("PATH", (home.path() + "/bin:" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")).c_str());
    data.emplace("XDG_DATA_HOME", home.path().c_str());
  }
  // Rewrites the whole config file each time, so each call replaces the page named before.
  void SetProductPage(const std::string& url) {
    home.Write("Lumivex/config.ini", "[Lumivex]\nProductPageUrl=" + url + "\n");
  }
  std::string Opened() const { return ReadAll(home.path() + "/bin/opened"); }
  std::string Asker() const { return ReadAll(home.path() + "/bin/asker"); }
  static std::string Varnup() { return ProgramFolder() + "/Varnup"; }
  static std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }
  // The id of a process that has ended.
  static std::string EndedPid() {
    // RunProgram waits for /bin/true to end, so the returned pid names a process that is already
    // gone.
    pid_t pid = 0;
    RunProgram({"/bin/true"}, &pid);
    return std::to_string(pid);
  }

  TempDir home;
  std::optional<ScopedEnv> path, data;
};

TEST_F(Updater, MissingOrMalformedSwitchesEndWithCode2AndOpenNothing) {
  // The three valid switches are built once and then combined into incomplete, repeated, extra,
  // empty or malformed sets.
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
  // Each bad set follows the program path. After the loop, the missing "opened" file shows that no
  // run reached the browser.
  for (const auto& args : bad) {
    std::vector<std::string> argv = {Varnup()};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(2, RunProgram(argv)) << testing::PrintToString(args);
  }
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/bin/opened"));
}

TEST_F(Updater, OpensTheProductPageOnceTheProgramHasEnded) {
  // The upper-case switch name and a version text with a space are both accepted; the page arrives
  // as one line.
  EXPECT_EQ(0, RunProgram({Varnup(), "/APPFILE=" + Self(), "/ppid=" + EndedPid(), "/verinfo=1.0 beta"}));
  EXPECT_EQ("https://www.example.org/zoomdeck\n", Opened());
}

TEST_F(Updater, OnlyWebPagesAreOpened) {
  // None of these is a web address, the empty one included; each run must end with code 3.
  for (const char* page : {"file:///etc/passwd", "javascript:alert(1)", "", "/usr/bin/xterm"}) {
    SetProductPage(page);
    EXPECT_EQ(3, RunProgram({Varnup(), "/appfile=" + Self(), "/ppid=" + EndedPid(), "/verinfo=1"})) << page;
  }
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/bin/opened"));
}

TEST_F(Updater, ARealCheckStartsTheUpdaterWhichWaitsForTheProgramAndOpensThePage) {
  const std::string child = std::string(LUMIVEX_BINARY_DIR) + "/tests/update-child/update_check_child";
  pid_t childPid = 0;
  // An exit code of 0 from the child means its check started the updater.
  ASSERT_EQ(0, RunProgram({child}, &childPid)) << "the check did not start the updater";
  // The updater runs on by itself; give it the time a slow machine needs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 20 ms for up to 60 s. Because the browser renames "opened" last, its presence
  // means "asker" is ready too.
  while (!std::filesystem::exists(home.path() + "/bin/opened") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ("https://www.example.org/zoomdeck\n", Opened());
  // The asker is the updater next to the child, called with the child's canonical path, the
  // child's pid and the version "1.0.427 beta".
  const std::string expected = std::string(LUMIVEX_BINARY_DIR) + "/tests/update-child/Varnup\n" +
                               "/appfile=" + std::filesystem::canonical(child).string() + "\n" +
                               "/ppid=" + std::to_string(childPid) + "\n" + "/verinfo=1.0.427 beta\n";
  EXPECT_EQ(expected, Asker());
}

}  // namespace
