/*
 * Routes the mouse by drag mode: non-mouse messages, and every message in mode 1, go to the plain
 * caption, which moves the host window. Mode 0 moves the control itself by how far the pointer has
 * travelled since the last press or move. Any other mode swallows the four mouse messages.
 */
#include "controls/SCaptionEx.h"

namespace SOUI {

HRESULT SCaptionEx::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  return SCaption::SetAttribute(name, value, loading);
}

BOOL SCaptionEx::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const bool mouse = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP;
  if (!mouse || dragMode_ == 1) return SCaption::ProcessSwndMessage(msg, wParam, lParam, result);
  result = 0;
  // The result stays 0, and TRUE marks the message as handled, so the caption never sees it.
  if (dragMode_ != 0) return TRUE;  // swallowed
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
      dragging_ = 1;
      lastX_ = x;
      lastY_ = y;
      break;
    case WM_MOUSEMOVE:
      if (dragging_) {
        RECT rc = GetWindowRect();
        // Example: a press at (10,10) and a move to (15,12) shift the rectangle 5 right and 2
        // down, and the next move counts from (15,12).
        const int dx = x - lastX_, dy = y - lastY_;
        Move(RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy});
        lastX_ = x;
        lastY_ = y;
      }
      break;
    case WM_LBUTTONUP: dragging_ = 0; break;
    default: break;  // a double click does nothing here
  }
  return TRUE;
}

}  // namespace SOUI
