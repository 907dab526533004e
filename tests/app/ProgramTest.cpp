// The real program as a process: exit codes of start-up, the single
// instance, and a smoke run under Xvfb that writes a screenshot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../support/child_process.h"
#include "../support/xvfb.h"
#include "AppTestSupport.h"

using namespace apptest;

namespace {

const std::string kProgram = LUMIVEX_BINARY_DIR "/bin/Lumivex";

// Starts argv with the environment edited (see EditedEnvironment); output
// goes to `log`. It ends with the test process at the latest.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log) {
  const std::vector<std::string> envStore = EditedEnvironment(env);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) return -1;
  const pid_t pid = SpawnTied(argv, {{1, out}, {2, out}}, &envStore);
  close(out);
  return pid;
}

// The exit code, or -1 when it has not ended within the bound (it is then
// killed). The bound is a safety net far above any real wait, even on a
// loaded machine.
int Wait(pid_t pid) {
  int status = 0;
  if (!WaitForChild(pid, status, std::chrono::seconds(180))) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log) {
  pid_t pid = Start(argv, env, log);
  return pid < 0 ? -1 : Wait(pid);
}

const char kImport[] = "/usr/bin/import";

class ProgramTest : public ::testing::Test {
 protected:
  std::vector<std::string> Env() const {
    return {"XDG_DATA_HOME=" + (home.root / "data").string(), "XDG_RUNTIME_DIR=" + (home.root / "run").string(),
            "HOME=" + home.root.string()};
  }
  TempDataHome home;
  fs::path log = home.root / "program.log";
};

TEST_F(ProgramTest, WithoutConfigStartUpEndsWithZero) {
  std::vector<std::string> env = Env();
  env.push_back("LUMIVEX_HEADLESS=1");
  EXPECT_EQ(RunToEnd({kProgram}, env, log), 0);
  EXPECT_NE(ReadFile(log).find("检测到程序不完整，请重新下载安装！"), std::string::npos) << ReadFile(log);
}

// Over a plain remote shell there is nothing to show windows on: the program
// says so and ends instead of running unseen.
TEST_F(ProgramTest, WithoutAnyDisplayItSaysSoAndEnds) {
  home.WriteConfig();
  std::vector<std::string> env = Env();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LUMIVEX_HEADLESS"}) env.push_back(name);
  EXPECT_EQ(RunToEnd({kProgram}, env, log), 2);
  EXPECT_NE(ReadFile(log).find("needs a graphical session"), std::string::npos) << ReadFile(log);
  // It ended before start-up took the instance lock or made any folder.
  EXPECT_FALSE(fs::exists(home.dataDir / "temp"));
}

TEST_F(ProgramTest, SecondStartEndsWithZeroWhileTheFirstRuns) {
  home.WriteConfig();
  std::vector<std::string> env = Env();
  env.push_back("LUMIVEX_HEADLESS=1");
  pid_t first = Start({kProgram}, env, log);
  ASSERT_GT(first, 0);
  // The first one listens once its main window exists; the wait ends when the
  // socket is there or the first one has ended (a safety net bounds it).
  fs::path socket = home.root / "run" / "Lumivex.exe.sock";
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  while (!fs::exists(socket) && waitpid(first, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(socket)) << ReadFile(log);
  EXPECT_EQ(RunToEnd({kProgram}, env, home.root / "second.log"), 0);
  kill(first, SIGTERM);
  Wait(first);
  // The first run made its working folders.
  EXPECT_TRUE(fs::is_directory(home.dataDir / "temp"));
  EXPECT_TRUE(fs::is_directory(home.dataDir / "preview"));
}

// Starts the program on a private Xvfb display, waits for its main window,
// writes a screenshot to the build folder and closes it with its close button.
TEST_F(ProgramTest, SmokeUnderXvfb) {
  if (!test_x11::ToolsInstalled() || !test_x11::Installed(kImport)) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  home.WriteConfig();
  // The program is another process: it gets a server of its own.
  test_x11::PrivateXvfb xvfb;
  if (!xvfb.Start("1280x800x24")) GTEST_SKIP() << "Xvfb did not start";
  const std::string& display = xvfb.Display();
  std::vector<std::string> env = Env();
  env.push_back("DISPLAY=" + display);
  env.push_back("LUMIVEX_HEADLESS=0");
  pid_t program = Start({kProgram}, env, log);
  ASSERT_GT(program, 0);

  const std::vector<std::string> onDisplay = {"DISPLAY=" + display};
  const fs::path geometry = home.root / "geometry", tools = home.root / "tools.log";
  // Waits for the window itself; Wait's bound is a safety net for a loaded
  // machine. xdotool's search ends with an X error when any window it looks
  // at goes meanwhile (the program opens and closes windows while it starts):
  // it searches again while the program runs.
  int found = -1;
  do {
    found = RunToEnd({test_x11::kXdotool, "search", "--sync", "--onlyvisible", "--name", "Orvalo",
                      "getwindowgeometry", "--shell"},
                     onDisplay, geometry);
  } while (found > 0 && waitpid(program, nullptr, WNOHANG) == 0);
  EXPECT_EQ(found, 0) << ReadFile(log) << ReadFile(geometry);
  fs::path shot = home.root / "smoke.png";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // first paint
  EXPECT_EQ(RunToEnd({kImport, "-window", "root", shot.string()}, onDisplay, tools), 0) << ReadFile(tools);
  EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 0);
  // Kept in the build folder for a person to look at.
  std::error_code ec;
  fs::copy_file(shot, fs::path(LUMIVEX_BINARY_DIR) / "lumivex-smoke.png", fs::copy_options::overwrite_existing, ec);

  // The close button sits 30 pixels in from the top right corner.
  const std::string geo = ReadFile(geometry);
  auto value = [&geo](const std::string& key) {
    size_t at = geo.find(key + "=");
    return at == std::string::npos ? 0 : std::stoi(geo.substr(at + key.size() + 1));
  };
  int x = value("X") + value("WIDTH") - 30, y = value("Y") + 25;
  RunToEnd({test_x11::kXdotool, "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.3", "click", "1"},
           onDisplay, tools);
  EXPECT_EQ(Wait(program), 1) << ReadFile(log);
  // The single-instance guard was released on the way out.
  EXPECT_FALSE(fs::exists(home.root / "run" / "Lumivex.exe.sock"));
}

}  // namespace
