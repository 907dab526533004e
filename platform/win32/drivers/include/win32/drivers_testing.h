// Tests only: input to and inspection of the native-window drivers of
// win32/drivers.h. Product code may not include this header, only the module's
// own sources that define these (see cmake/LayerCheck.cmake).
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "win32/driver.h"

// ---- Headless -------------------------------------------------------------------
// Top-level windows are cairo image surfaces of the window's size on one virtual
// 1920x1080 monitor (work area 1920x1040). Input is injected as the window system
// would deliver it; it arrives through the window's message queue.

// A mouse message at client point (x, y); for wheels `wheelDelta` is the distance.
void HeadlessInjectMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys = 0, int wheelDelta = 0);
// Pointer leaving the window.
void HeadlessInjectMouseLeave(HWND hwnd);
// Key down and up; `ch` is the character TranslateMessage makes of it.
void HeadlessInjectKey(HWND hwnd, UINT vk, wchar_t ch = 0);
void HeadlessInjectText(HWND hwnd, const std::wstring& text);
// The close button of the window system.
void HeadlessInjectClose(HWND hwnd);
// The window system moved or resized the window (another program, a window
// manager) to `rect` in screen coordinates, as given: no window manager keeps
// it to the limits it was told.
void HeadlessInjectMove(HWND hwnd, const RECT& rect);
// Drags the files over the window and drops them at client point `pt`; returns the drop effect.
DWORD HeadlessDropFiles(HWND hwnd, const std::vector<std::wstring>& paths, POINT pt);
// Paints what is pending (on the window's thread) and writes the window as PNG.
bool HeadlessWriteWindowPng(HWND hwnd, const std::string& path);
// What the headless window system was last asked to show or do for a top-level window.
struct HeadlessNativeState {
  HCURSOR cursor = nullptr;  // the last cursor shown over it (see cursorSet)
  bool cursorSet = false;
  SIZE iconSize[2] = {{0, 0}, {0, 0}};  // ICON_SMALL, ICON_BIG; 0x0: none
  int moveDrags = 0;                    // moves handed to the window system
  int resizeEdge = 0;                   // WMSZ_* of the last resize handed over, 0: none
  SIZE minSize{0, 0}, maxSize{0, 0};    // the size limits it was told; 0: none
};
// Empty for windows it knows nothing of, or when the headless driver is not in use.
HeadlessNativeState HeadlessGetNativeState(HWND hwnd);
// Monitors plugged in, unplugged or rearranged (empty: the one virtual monitor
// again); top-level windows are told as the window system would tell them.
void HeadlessSetMonitors(const std::vector<Win32Monitor>& monitors);
// The text last put on the headless clipboard.
std::wstring HeadlessGetClipboardText();
// A copy of the window's pixels (premultiplied ARGB32); null when it has no surface.
// The caller destroys it.
cairo_surface_t* HeadlessCopyWindowSurface(HWND hwnd);

// ---- GTK ----------------------------------------------------------------------------

// How many notification icons the GTK driver shows as status icons now.
int GtkStatusIconCount();
