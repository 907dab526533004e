// The pointer: its position and buttons as the last mouse input gave them,
// key states, and the cursor shapes.
#include "window_internal.h"

namespace win32_internal {
namespace {

POINT g_cursor{0, 0};
WPARAM g_buttons = 0;  // mouse buttons held, as the last mouse input said
HWND g_pointerTop = nullptr;  // the top-level window of the last mouse input
HCURSOR g_cursorShape = nullptr;

}  // namespace

void GetCursorPosLocked(POINT* pt) { *pt = g_cursor; }

void SetCursorPosLocked(POINT screen, HWND top) {
  g_cursor = screen;
  g_pointerTop = top;
}

void ForgetPointerTopLocked(HWND hwnd) {
  if (g_pointerTop == hwnd) g_pointerTop = nullptr;
}

void SetButtonsLocked(UINT msg, WPARAM keys) {
  const WPARAM all = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
  g_buttons = keys & all;
  // A press or release names its own button whatever the keys held before it.
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) g_buttons |= MK_LBUTTON;
  if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK) g_buttons |= MK_RBUTTON;
  if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK) g_buttons |= MK_MBUTTON;
  if (msg == WM_LBUTTONUP) g_buttons &= ~static_cast<WPARAM>(MK_LBUTTON);
  if (msg == WM_RBUTTONUP) g_buttons &= ~static_cast<WPARAM>(MK_RBUTTON);
  if (msg == WM_MBUTTONUP) g_buttons &= ~static_cast<WPARAM>(MK_MBUTTON);
}

}  // namespace win32_internal

using namespace win32_internal;

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  if (IWin32Driver* d = Driver())
    if (d->GetCursorPos(pt)) return TRUE;
  std::lock_guard<std::mutex> lock(g_lock);
  *pt = g_cursor;
  return TRUE;
}

short GetKeyState(int vk) {
  const WPARAM bit = vk == VK_LBUTTON ? MK_LBUTTON : vk == VK_RBUTTON ? MK_RBUTTON : vk == VK_MBUTTON ? MK_MBUTTON : 0;
  if (!bit) return 0;
  WPARAM keys = 0;
  IWin32Driver* d = Driver();
  if (!d || !d->GetPointerButtons(&keys)) {
    std::lock_guard<std::mutex> lock(g_lock);
    keys = g_buttons;
  }
  return (keys & bit) ? static_cast<short>(0x8000) : 0;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  ULONG_PTR id = (ULONG_PTR)name;
  bool system = !instance && IS_INTRESOURCE(name) &&
                ((id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32651 && id != 32647));
  return system ? reinterpret_cast<HCURSOR>(id) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  HWND top;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    old = g_cursorShape;
    g_cursorShape = cursor;
    top = g_pointerTop;
  }
  // Told every time: the pointer may have moved to another window since.
  if (top)
    if (IWin32Driver* d = NativeDriver(top)) d->SetCursor(top, cursor);
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_cursorShape;
}
