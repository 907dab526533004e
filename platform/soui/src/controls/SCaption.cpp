#include "soui/controls/SCaption.h"

namespace SOUI {

BOOL SCaption::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_LBUTTONDBLCLK) {
    OnLButtonDblClk(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    result = 0;
    return TRUE;
  }
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

void SCaption::OnLButtonDown(UINT, POINT) {
  HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
  // The window system runs the move; the button-up ends it there.
  if (host && !IsZoomed(host)) SendMessageW(host, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void SCaption::OnLButtonDblClk(UINT, POINT) {
  HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
  if (!host) return;
  // Only a window that may be maximised is (fixed-size dialogs stay as they are).
  if (!(::GetWindowLongPtrW(host, GWL_STYLE) & WS_MAXIMIZEBOX)) return;
  SendMessageW(host, WM_SYSCOMMAND, IsZoomed(host) ? SC_RESTORE : SC_MAXIMIZE, 0);
}

}  // namespace SOUI
