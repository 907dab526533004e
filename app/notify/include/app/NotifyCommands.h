// Menu commands of the floating ball and the tray icon.
#pragma once

#include "win32/types.h"

constexpr UINT ID_FLOW_HIDE = 41;  // the ball's own: hide the ball
constexpr UINT ID_SHOW_MAIN = 42;  // show (or, from the tray, hide) the main window
constexpr UINT ID_APP_EXIT = 43;   // close the main window, which ends the program
