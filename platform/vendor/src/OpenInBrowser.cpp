#include "OpenInBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

bool Spawn(const std::string& url, pid_t* pid) {
  char tool[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {tool, arg.data(), nullptr};
  return posix_spawnp(pid, tool, nullptr, nullptr, argv, environ) == 0;
}

// Waits for the launcher; true when it reported success.
bool Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

BrowserLaunch OpenInBrowser(const std::string& url) {
  pid_t pid = 0;
  if (!Spawn(url, &pid)) return BrowserLaunch::NotStarted;
  return Reap(pid) ? BrowserLaunch::Opened : BrowserLaunch::Failed;
}

bool StartInBrowser(const std::string& url, std::function<void(bool opened)> ended) {
  pid_t pid = 0;
  if (!Spawn(url, &pid)) return false;
  try {
    std::thread([pid, ended = std::move(ended)] { ended(Reap(pid)); }).detach();
  } catch (const std::system_error&) {
    // No thread to reap it: the launcher still runs, and is reaped at exit.
  }
  return true;
}
