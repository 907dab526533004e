// The updater started by the program's update check:
//   Varnup /appfile=<program> /ppid=<process id> /verinfo=<version info>
// It checks its switches, waits until the program's process has ended, opens
// the product page of the settings in the browser and ends. It installs
// nothing itself.
// Exit codes: 0 page opened, 2 missing or malformed switches, 3 no web page
// to open (not http or https) or no browser could be started.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "OpenInBrowser.h"
#include "WebAddress.h"
#include "WideUtf8.h"
#include "vendor/AccountModule.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitNoPage = 3;

int Usage(const std::string& problem) {
  std::fprintf(stderr, "Varnup: %s\nusage: Varnup /appfile=<program> /ppid=<process id> /verinfo=<version>\n",
               problem.c_str());
  return kExitUsage;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool ParsePid(const std::string& text, pid_t& pid) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value <= 0) return false;
  pid = static_cast<pid_t>(value);
  return true;
}

// Waits until the process has ended (a process that is already gone ends the wait).
void WaitForProcess(pid_t pid) {
#ifdef SYS_pidfd_open
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    close(fd);
    return;
  }
  if (errno == ESRCH) return;
#endif
  while (kill(pid, 0) == 0 || errno == EPERM) std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// The data folder's config.ini, by the program's rule for $XDG_DATA_HOME.
std::string ConfigIniPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/' && std::strcmp(xdg, "/") != 0) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/' && std::strcmp(home, "/") != 0) {
    base = std::string(home) + "/.local/share";
  } else {
    return std::string();
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/Lumivex/config.ini";
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> switches;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (arg.empty() || arg[0] != '/' || eq == std::string::npos || eq < 2) return Usage("malformed switch: " + arg);
    const std::string key = Lower(arg.substr(0, eq));
    if (key != "/appfile" && key != "/ppid" && key != "/verinfo") return Usage("unknown switch: " + arg.substr(0, eq));
    if (switches.count(key)) return Usage("switch given twice: " + key);
    switches[key] = arg.substr(eq + 1);
  }
  for (const char* key : {"/appfile", "/ppid", "/verinfo"})
    if (!switches.count(key)) return Usage(std::string("missing switch ") + key);

  pid_t pid = 0;
  if (!ParsePid(switches["/ppid"], pid)) return Usage("/ppid is not a process id: " + switches["/ppid"]);
  const std::string& appfile = switches["/appfile"];
  struct stat st;
  if (appfile.empty() || appfile[0] != '/' || stat(appfile.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return Usage("/appfile is not the program's full path: " + appfile);
  if (switches["/verinfo"].empty()) return Usage("/verinfo is empty");

  WaitForProcess(pid);

  AccountModule* account = AccountModule::Instance();
  const std::string ini = ConfigIniPath();
  if (!ini.empty()) account->Load(Utf8ToWide(ini).c_str());
  const std::string page = WideToUtf8(account->GetConfig()->GetProductPageUrl());
  if (WebSchemeLength(page) == 0) {
    std::fprintf(stderr, "Varnup: the product page is not a web address: %s\n", page.c_str());
    return kExitNoPage;
  }
  if (OpenInBrowser(page) != BrowserLaunch::Opened) {
    std::fprintf(stderr, "Varnup: no browser could open %s\n", page.c_str());
    return kExitNoPage;
  }
  return kExitOk;
}
