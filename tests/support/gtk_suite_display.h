// The GTK driver on the test program's shared private X server, for suites
// that skip their cases where it cannot run.
#pragma once

#include <stdlib.h>

#include <string>

#include "win32/drivers.h"
#include "xvfb.h"

namespace test_x11 {

// Empty once the GTK driver runs on the shared server; otherwise why the
// suite's cases are skipped. `needsXdotool`: the cases click through X.
inline std::string StartGtkDriverOnSharedDisplay(bool needsXdotool) {
  if (!Installed(kXvfb) || (needsXdotool && !Installed(kXdotool)))
    return needsXdotool ? "Xvfb or xdotool is not installed" : "Xvfb is not installed";
  if (!StartSharedDisplay()) return "Xvfb did not start";
  unsetenv("LUMIVEX_HEADLESS");
  if (Win32StartDriver() != Win32DriverKind::Gtk) return "GTK did not open the display";
  return {};
}

}  // namespace test_x11
