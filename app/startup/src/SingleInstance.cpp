// Lock file and local socket of the single running instance.
#include "app/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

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

// A client gets this long to send its request; one that connects and stays
// silent is then dropped.
constexpr auto kClientWait = std::chrono::seconds(2);

struct PendingClient {
  int fd;
  std::chrono::steady_clock::time_point deadline;
  std::string received;
};

// Reads what a client has sent; true once it is finished with (request
// complete, peer gone or nothing more to wait for).
bool ReadClient(PendingClient& client, HWND notifyWnd) {
  char buffer[16];
  for (;;) {
    ssize_t got = recv(client.fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (got > 0) client.received.append(buffer, static_cast<size_t>(got));
    if (got <= 0 || client.received.size() >= sizeof kRaiseRequest - 1) break;
  }
  if (client.received.compare(0, sizeof kRaiseRequest - 1, kRaiseRequest) == 0) {
    PostMessageW(notifyWnd, kRaiseMessage, 0, 0);
  }
  return true;
}

// Accepts requests until the owner shuts the socket down (or accepting fails); each one becomes a
// posted message to the UI thread's hidden window, so the raise runs there. Clients
// are read without blocking, so a silent one never holds up the next start.
void ListenLoop(int listenFd, HWND notifyWnd) {
  std::vector<PendingClient> clients;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    int waitMs = -1;
    std::vector<pollfd> fds{{listenFd, POLLIN, 0}};
    for (const PendingClient& c : clients) {
      fds.push_back({c.fd, POLLIN, 0});
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count();
      int ms = static_cast<int>(std::max<long long>(0, left));
      waitMs = waitMs < 0 ? ms : std::min(waitMs, ms);
    }
    if (poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) break;

    const auto after = std::chrono::steady_clock::now();
    for (size_t i = clients.size(); i-- > 0;) {
      bool done = (fds[i + 1].revents != 0 && ReadClient(clients[i], notifyWnd)) || after >= clients[i].deadline;
      if (done) {
        close(clients[i].fd);
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;  // shut down by the owner
    if (fds[0].revents & POLLIN) {
      int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client >= 0) {
        clients.push_back({client, after + kClientWait, std::string()});
      } else if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN && errno != EWOULDBLOCK) {
        break;
      }
    }
  }
  // The socket stays open until the owner has joined us: closed here, its
  // number could go to another file before the owner shuts it down.
  for (const PendingClient& c : clients) close(c.fd);
}

}  // namespace

void RaiseRunningMainWindow() {
  HWND main = FindWindowW(MAIN_WND_CLASS, MAIN_WND_TITLE);
  if (!main) return;
  SetForegroundWindow(main);
  ShowWindow(main, SW_SHOW);
  SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
  // A dialog running over the window (it is disabled then) comes to the front
  // and takes the keyboard, not the window that waits under it.
  HWND top = GetLastActivePopup(main);
  if (top != main) SetForegroundWindow(top);
}

SingleInstance::SingleInstance(std::string folder) {
  if (folder.empty()) folder = DefaultFolder();
  if (folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  lockPath_ = folder + kLockName;
  socketPath_ = folder + kSocketName;
}

SingleInstance::~SingleInstance() {
  if (listenFd_ >= 0) {
    // Wakes the listener, which ends; the socket goes after it.
    shutdown(listenFd_, SHUT_RDWR);
    listener_.join();
    close(listenFd_);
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
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // We hold the lock, so a socket file left here is a dead instance's.
  unlink(socketPath_.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return false;
  }
  chmod(socketPath_.c_str(), 0600);
  listenFd_ = fd;
  listener_ = std::thread(ListenLoop, fd, notifyWnd_);
  return true;
}
