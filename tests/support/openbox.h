// A window manager (openbox) on the tests' private display, for the cases that
// must also hold under a desktop session, and what it says about the windows
// through the EWMH properties, read over a connection of its own (GDK keeps
// what it learnt of a window manager and would not see it come or go).
// Include it last: Xlib's macros clash with the window layer's names.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>

#include "xvfb.h"

namespace test_x11 {

inline const char kOpenbox[] = "/usr/bin/openbox";

class Openbox {
 public:
  Openbox() = default;
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;
  ~Openbox() { Stop(); }

  // Starts openbox on the display DISPLAY names; true once it manages it by
  // the EWMH check: the root's _NET_SUPPORTING_WM_CHECK names a window whose
  // own _NET_SUPPORTING_WM_CHECK names itself. `bound` is a safety net only.
  bool Start(std::chrono::seconds bound) {
    x_ = XOpenDisplay(nullptr);
    if (!x_) return false;
    root_ = DefaultRootWindow(x_);
    XSelectInput(x_, root_, PropertyChangeMask);  // the check appears as a property change
    activeAtom_ = XInternAtom(x_, "_NET_ACTIVE_WINDOW", False);
    pid_ = Spawn({kOpenbox, "--sm-disable"});
    if (pid_ <= 0) return false;
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    for (;;) {
      Drain();
      if (Ready()) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      if (std::chrono::steady_clock::now() > giveUp) return false;
      if (XQLength(x_) > 0) continue;
      pollfd p{ConnectionNumber(x_), POLLIN, 0};
      poll(&p, 1, 1000);  // woken by the property change; the timeout only looks after openbox's exit
    }
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (x_) {
      XCloseDisplay(x_);
      x_ = nullptr;
    }
  }

  // The window the root names as active, if any.
  std::optional<Window> ActiveWindow() { return WindowProperty(root_, "_NET_ACTIVE_WINDOW"); }

  // Openbox manages the window once it has given it a WM_STATE.
  bool Manages(Window w) { return HasProperty(w, "WM_STATE"); }

  // Openbox can read a request (a window's map, an activation) into a queue
  // of its own while it handles something else, and then sleep until another
  // event reaches it: the window stays unmanaged, or inactive, for good. A
  // wait on openbox calls this each time it finds it has not acted yet: a
  // property change on the root is such an event, and openbox then handles
  // what it holds.
  void Wake() {
    if (!x_) return;
    const long count = ++wakes_;
    XChangeProperty(x_, root_, XInternAtom(x_, "_LUMIVEX_TEST_WAKE", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&count), 1);
    XFlush(x_);
    Drain();  // our own notice of the change, among others
  }

  // How often the root's active window has changed since openbox started, as
  // seen so far: a window that went from active and back counts twice, where
  // two looks at the property would see no change.
  long ActiveChanges() {
    Drain();
    return activeChanges_;
  }

 private:
  // Reads the events of the root that have come, counting the active window's changes.
  void Drain() {
    while (XPending(x_)) {
      XEvent e;
      XNextEvent(x_, &e);
      if (e.type == PropertyNotify && e.xproperty.atom == activeAtom_) ++activeChanges_;
    }
  }

  bool Ready() {
    std::optional<Window> check = WindowProperty(root_, "_NET_SUPPORTING_WM_CHECK");
    return check && WindowProperty(*check, "_NET_SUPPORTING_WM_CHECK") == check;
  }

  // Reads a property without stopping at a window that has gone meanwhile
  // (a check window left by a window manager that exited): Xlib's error
  // handler is the process's, so GDK's own is put back at once.
  template <typename Read>
  auto IgnoringErrors(Read read) {
    int (*before)(Display*, XErrorEvent*) = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    auto result = read();
    XSync(x_, False);
    XSetErrorHandler(before);
    return result;
  }

  std::optional<Window> WindowProperty(Window w, const char* name) {
    return IgnoringErrors([&]() -> std::optional<Window> {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      std::optional<Window> value;
      if (XGetWindowProperty(x_, w, XInternAtom(x_, name, False), 0, 1, False, XA_WINDOW, &type, &format, &count,
                             &after, &data) == Success &&
          type == XA_WINDOW && format == 32 && count == 1)
        value = *reinterpret_cast<Window*>(data);
      if (data) XFree(data);
      return value;
    });
  }

  bool HasProperty(Window w, const char* name) {
    return IgnoringErrors([&] {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      bool found = XGetWindowProperty(x_, w, XInternAtom(x_, name, False), 0, 0, False, AnyPropertyType, &type,
                                      &format, &count, &after, &data) == Success &&
                   type != 0;
      if (data) XFree(data);
      return found;
    });
  }

  pid_t pid_ = -1;
  long wakes_ = 0;
  Atom activeAtom_ = 0;
  long activeChanges_ = 0;
  Display* x_ = nullptr;
  Window root_ = 0;
};

}  // namespace test_x11
