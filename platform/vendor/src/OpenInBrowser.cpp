#include "OpenInBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

BrowserLaunch OpenInBrowser(const std::string& url) {
  char tool[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {tool, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, tool, nullptr, nullptr, argv, environ) != 0) return BrowserLaunch::NotStarted;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? BrowserLaunch::Opened : BrowserLaunch::Failed;
}
