// Lock file and local socket of the single running instance.
#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "foundation/ProgramPaths.h"
#include "win32/files.h"
#include "win32/messages.h"
#include "win32/windowing.h"

namespace {

const char kLockName[] = "Lumivex.exe.lock";
const char kSocketName[] = "Lumivex.exe.sock";
const char kRaiseRequest[] = "raise\n";
const wchar_t kNotifyClass[] = L"LumivexInstanceNotify";
const UINT kRaiseMessage = WM_USER + 1;

std::string DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  SOUI::SStringW data = GetDataDir();
  if (data.IsEmpty()) return std::string();
  std::string folder = WidePathToNative(data.c_str());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return ec ? std::string() : folder;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

LRESULT CALLBACK NotifyWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRaiseMessage) {
    RaiseRunningMainWindow();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateNotifyWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &NotifyWndProc;
    wc.lpszClassName = kNotifyClass;
    registered = RegisterClassExW(&wc) != 0;
  }
  // A message-only window: nothing of it reaches the screen.
  return CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Accepts requests for the life of the process; each one becomes a posted
// message to the UI thread's hidden window, so the raise runs there.
void ListenLoop(int listenFd, HWND notifyWnd) {
  for (;;) {
    int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      close(listenFd);  // shut down by the owner
      return;
    }
    char buffer[16] = {};
    ssize_t got = recv(client, buffer, sizeof buffer - 1, 0);
    close(client);
    if (got > 0 && strncmp(buffer, kRaiseRequest, sizeof kRaiseRequest - 1) == 0) {
      PostMessageW(notifyWnd, kRaiseMessage, 0, 0);
    }
  }
}

}  // namespace

void RaiseRunningMainWindow() {
  HWND main = FindWindowW(MAIN_WND_CLASS, MAIN_WND_TITLE);
  if (!main) return;
  SetForegroundWindow(main);
  ShowWindow(main, SW_SHOW);
  SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
}

SingleInstance::SingleInstance(std::string folder) {
  if (folder.empty()) folder = DefaultFolder();
  if (folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  lockPath_ = folder + kLockName;
  socketPath_ = folder + kSocketName;
}

SingleInstance::~SingleInstance() {
  // The lock and the listener belong to the process: a test object that
  // goes away releases them, the program's one never goes away.
  if (listenFd_ >= 0) {
    shutdown(listenFd_, SHUT_RDWR);
    unlink(socketPath_.c_str());
  }
  if (notifyWnd_) DestroyWindow(notifyWnd_);
  if (lockFd_ >= 0) close(lockFd_);
}

bool SingleInstance::Acquire() {
  if (lockPath_.empty()) return true;
  if (lockFd_ >= 0) return true;
  int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no guard possible; run rather than refuse
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    return err != EWOULDBLOCK;
  }
  lockFd_ = fd;
  return true;
}

bool SingleInstance::SignalRunningInstance() const {
  sockaddr_un addr{};
  if (!FillAddress(socketPath_, addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              send(fd, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_NOSIGNAL) ==
                  static_cast<ssize_t>(sizeof kRaiseRequest - 1);
  close(fd);
  return sent;
}

bool SingleInstance::Listen() {
  if (lockFd_ < 0 || listenFd_ >= 0) return false;
  sockaddr_un addr{};
  if (!FillAddress(socketPath_, addr)) return false;
  notifyWnd_ = CreateNotifyWindow();
  if (!notifyWnd_) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // We hold the lock, so a socket file left here is a dead instance's.
  unlink(socketPath_.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return false;
  }
  chmod(socketPath_.c_str(), 0600);
  listenFd_ = fd;
  std::thread(ListenLoop, fd, notifyWnd_).detach();
  return true;
}
