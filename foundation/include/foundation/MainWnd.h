// The main window as the foundation reaches it: the shell registers its
// handle once the window exists; workers send to it from any thread.
#pragma once

#include "win32/types.h"

void SetMainWndHandle(HWND hwnd);  // null when the main window goes away
HWND GetMainWndHandle();

// Sends synchronously (the caller blocks until the UI thread has handled
// it; on the UI thread the handler runs at once). False, with nothing
// handled, while no main window is registered or when the window goes
// before it handles the message.
bool SendMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam);
