// The two native-window drivers (see win32/driver.h): headless memory surfaces
// for tests and GTK 3 windows for people. Start one on the UI thread before the
// first top-level window is created. Tests drive them through
// win32/drivers_testing.h.
#pragma once

#include "win32/driver.h"
#include "win32/file_dialog.h"

enum class Win32DriverKind { None, Headless, Gtk };

// Headless when LUMIVEX_HEADLESS is 1; otherwise GTK when a display is present
// ($DISPLAY or $WAYLAND_DISPLAY) and GTK opens it. None (nothing started) when
// there is no display to open: a program that cannot show anything must say so
// rather than run unseen.
Win32DriverKind Win32StartDriver();
void Win32StartHeadlessDriver();
// False (and nothing changes) when GTK cannot open a display.
bool Win32StartGtkDriver();

// ---- GTK ----------------------------------------------------------------------------

// The GtkWidget* (a GtkWindow) behind a top-level window, or null.
void* GtkNativeWindow(HWND hwnd);

// The file chooser (GtkChooseFiles) is the window layer's: see
// win32/file_dialog.h. This driver plugs the GTK dialog in.

