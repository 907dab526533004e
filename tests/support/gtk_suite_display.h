// The GTK driver on the test program's shared private X server: the one way
// suites start it. Suites that skip their cases where it cannot run skip on
// any reason; suites that skip only where the tools are missing check
// ToolsInstalled() first and fail on any other reason.
#pragma once

#include <stdlib.h>

#include <functional>
#include <string>

#include "win32/drivers.h"
#include "xvfb.h"

namespace test_x11 {

// Empty once the GTK driver runs on the shared server; otherwise why it does
// not. `needsXdotool`: the cases click through X. `beforeGtk` runs once the
// server is up and before GTK opens it (a window manager GTK should find);
// what it returns, when not empty, is why the start failed.
inline std::string StartGtkDriverOnSharedDisplay(bool needsXdotool,
                                                 const std::function<std::string()>& beforeGtk = {}) {
  if (!Installed(kXvfb) || (needsXdotool && !Installed(kXdotool)))
    return needsXdotool ? "Xvfb or xdotool is not installed" : "Xvfb is not installed";
  if (!StartSharedDisplay()) return "Xvfb did not start";
  if (beforeGtk) {
    if (std::string failed = beforeGtk(); !failed.empty()) return failed;
  }
  unsetenv("LUMIVEX_HEADLESS");
  if (Win32StartDriver() != Win32DriverKind::Gtk) return "GTK did not open the display";
  return {};
}

}  // namespace test_x11
