/*
 * Lets a caption area drag its host window and, on a double-click, maximize or restore a resizable
 * host. With a window-system driver, the drag is handed to the system as SC_MOVE. Otherwise the
 * press point in screen terms and the starting window rectangle are kept, and each mouse move
 * shifts the window by the pointer's offset from that press, until button-up releases capture.
 */
#include "soui/SCaption.h"

#include "win32/driver.h"

namespace SOUI {

void SCaption::OnLButtonDown(UINT flags, POINT pt) {
  HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
  // A maximized window is not dragged.
  if (!host || ::IsZoomed(host)) return;
  if (Win32CurrentDriver()) {
    // The window system moves the window with the pointer.
    ::SendMessageW(host, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(pt.x, pt.y));
    return;
  }
  // Without a window system the caption follows the pointer itself.
  ::GetWindowRect(host, &hostStart_);
  pressScreen_ = POINT{hostStart_.left + pt.x, hostStart_.top + pt.y};
  dragging_ = true;
  SetCapture();
}

void SCaption::OnMouseMove(UINT flags, POINT pt) {
  HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
  if (!dragging_ || !host) return;
  RECT now;
  ::GetWindowRect(host, &now);
  // pt is taken relative to the window's current top-left. Example: the window starts at left 100
  // and is pressed at pt.x 10 (screen 110); later it sits at 100 and pt.x is 30, so dx is 20 and
  // the window moves to 120.
  const int dx = now.left + pt.x - pressScreen_.x, dy = now.top + pt.y - pressScreen_.y;
  ::SetWindowPos(host, nullptr, hostStart_.left + dx, hostStart_.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SCaption::OnLButtonUp(UINT flags, POINT pt) {
  dragging_ = false;
  ReleaseCapture();
}

BOOL SCaption::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_LBUTTONDBLCLK) {
    HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
    if (host && (::GetWindowLongW(host, GWL_STYLE) & WS_THICKFRAME))
      ::ShowWindow(host, ::IsZoomed(host) ? SW_RESTORE : SW_MAXIMIZE);
    result = 0;
    return TRUE;
  }
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

}  // namespace SOUI
