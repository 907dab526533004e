// One running program per user: the named mutex "Lumivex.exe" is a lock file
// held for the life of the object; the running program listens on a local
// socket beside it, through which a second start asks it to raise its main
// window (found by the host class "SOUIHOST" and the product title).
#pragma once

#include <string>
#include <thread>

#include "win32/types.h"

class SingleInstance {
 public:
  // folder: where the lock file and the socket live; empty: $XDG_RUNTIME_DIR
  // when set, else the per-user data folder (created when missing).
  explicit SingleInstance(std::string folder = std::string());
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True for the first instance (the lock is now ours until this object
  // goes); false when another instance holds it. Without any usable folder
  // there is no guard and the answer is true.
  bool Acquire();
  // Second instance: asks the running one to raise its main window. False
  // when nobody listens (for example it has not started listening yet).
  bool SignalRunningInstance() const;
  // First instance: starts listening. A raise request is handed to the
  // calling (UI) thread through a hidden window there, which raises the
  // main window. Call on the UI thread after Acquire.
  bool Listen();

  const std::string& LockPath() const { return lockPath_; }
  const std::string& SocketPath() const { return socketPath_; }

 private:
  std::string lockPath_;
  std::string socketPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  HWND notifyWnd_ = nullptr;
  std::thread listener_;
};

// What a raise request does on the UI thread: find the main window and bring
// it to the front, with the dialog running over it on top (nothing when it
// does not exist yet).
void RaiseRunningMainWindow();

// The main window's class and title as a second start looks for them.
#define MAIN_WND_CLASS L"SOUIHOST"
#define MAIN_WND_TITLE L"Orvalo图片无损放大器"
