// A private X server for the tests that open real GTK windows, and the small
// process helpers they share (xdotool runs as a plain child, never through a shell).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "tied_spawn.h"

namespace test_x11 {

inline bool Installed(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Starts `args[0]` (a full path) with the test's environment, to end with
// the test process at the latest; -1 on failure.
inline pid_t Spawn(const std::vector<std::string>& args) { return SpawnTied(args); }

// The exit code of the program, or -1 when it did not run or did not exit.
inline int RunAndWait(const std::vector<std::string>& args) {
  pid_t pid = Spawn(args);
  if (pid <= 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline const char kXvfb[] = "/usr/bin/Xvfb";
inline const char kXdotool[] = "/usr/bin/xdotool";

// What the tests that click through the X server need.
inline bool ToolsInstalled() { return Installed(kXvfb) && Installed(kXdotool); }

// Xvfb picks a free display itself and tells it through -displayfd, so tests
// running in parallel never share (or fight over) one, and the developer's own
// display is never touched.
class PrivateXvfb {
 public:
  PrivateXvfb() = default;
  PrivateXvfb(const PrivateXvfb&) = delete;
  PrivateXvfb& operator=(const PrivateXvfb&) = delete;
  ~PrivateXvfb() { Stop(); }

  // True once the server accepts clients; Display() then names it (":N").
  bool Start(const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;  // the write end goes to the server alone
    pid_ = SpawnTied({kXvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"},
                     {{fds[1], fds[1]}});
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    // Up to a minute for the server to come up on a loaded machine (a safety net only).
    while (pid_ > 0 && poll(&p, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      Stop();
      return false;
    }
    display_ = ":" + number;
    return true;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A private server for one scope with DISPLAY naming it and WAYLAND_DISPLAY
// unset, so that GTK opens it whatever session the tests run in.
class XvfbDisplay {
 public:
  bool Start(const std::string& screen = "1280x1024x24") {
    if (!server_.Start(screen)) return false;
    display_.emplace("DISPLAY", server_.Display().c_str());
    wayland_.emplace("WAYLAND_DISPLAY", nullptr);
    return true;
  }

 private:
  PrivateXvfb server_;  // stops after the environment is restored
  std::optional<ScopedEnv> display_;
  std::optional<ScopedEnv> wayland_;
};

// GTK opens its display once per process and keeps it: a second server for a
// later case would leave GTK on the first one, and stopping the first ends the
// process (GDK exits when its display goes). So every GTK case of a test
// program shares one private server, started by the first case that needs it
// and stopped when the program ends. True once DISPLAY names it.
inline bool StartSharedDisplay() {
  static std::unique_ptr<XvfbDisplay> shared;
  static bool started = false;
  if (!shared) {
    shared = std::make_unique<XvfbDisplay>();
    started = shared->Start("1280x1024x24");
  }
  return started;
}

}  // namespace test_x11
