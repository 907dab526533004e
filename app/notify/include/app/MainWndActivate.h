// Bringing the main window back for the tray icon and the floating ball.
#pragma once

#include <vector>

#include "win32/windows.h"

namespace app {

// Restores a minimised window, shows and activates it, raises it above the
// others (topmost and back) and makes it the foreground window; false for a
// handle that is not a window.
bool RestoreAndActivate(HWND hwnd);

// One MONITORINFO per monitor, in the window layer's order.
std::vector<MONITORINFO> MonitorInfos();

}  // namespace app
