// Chooses an item of the next popup menu that runs on this thread: a thread
// timer clicks the item, by its row, in the menu's own loop once the menu
// holds the mouse. Rows are `itemHeight` high under a one-pixel border.
#pragma once

#include "win32/driver.h"
#include "win32/windows.h"

namespace test_menu {

inline int& PendingRow() {
  static int row = -1;
  return row;
}
inline int& RowHeight() {
  static int height = 30;
  return height;
}

inline void CALLBACK ClickPendingRow(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = ::GetCapture();  // a running menu holds the mouse
  if (!popup) return;
  ::KillTimer(nullptr, id);
  const int y = 1 + PendingRow() * RowHeight() + RowHeight() / 2;
  Win32DriverMouse(popup, WM_MOUSEMOVE, POINT{20, y}, 0, 0);
  Win32DriverMouse(popup, WM_LBUTTONDOWN, POINT{20, y}, MK_LBUTTON, 0);
  Win32DriverMouse(popup, WM_LBUTTONUP, POINT{20, y}, 0, 0);
}

inline void ChooseNextMenuRow(int row, int itemHeight = 30) {
  PendingRow() = row;
  RowHeight() = itemHeight;
  ::SetTimer(nullptr, 0, 10, ClickPendingRow);
}

}  // namespace test_menu
