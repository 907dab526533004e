// The default window procedure: what a window does with the messages its own
// procedure leaves alone, including the cursor over the frame and the moves or
// resizes that the window system carries out.
#include <algorithm>
#include <cstring>

#include "window_internal.h"

namespace win32_internal {
namespace {

// Chooses a cursor from the hit-test code: the frame edges and corners get the matching sizing
// arrow, and the client area gets its class cursor. Any other code gets the arrow. Returning FALSE
// for a class without a cursor leaves the shape unchanged.
LRESULT DefSetCursor(HWND hwnd, int hitTest) {
  LPCWSTR shape = nullptr;
  switch (hitTest) {
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    case HTCLIENT: {
      HCURSOR classCursor = nullptr;
      {
        // Only the class cursor is read under g_lock; SetCursor is called after the lock is
        // released because SetCursor takes g_lock itself.
        std::lock_guard<std::mutex> lock(g_lock);
        if (Window* w = FindLocked(hwnd)) classCursor = w->cls->cursor;
      }
      if (!classCursor) return FALSE;
      SetCursor(classCursor);
      return TRUE;
    }
    default: shape = IDC_ARROW; break;
  }
  // With no instance, LoadCursorW hands back the system cursor id itself as the handle.
  SetCursor(LoadCursorW(nullptr, shape));
  return TRUE;
}

// edge 0: move, else WMSZ_*.
void BeginNativeDrag(HWND hwnd, int edge) {
  HWND top;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    top = TopLevelLocked(hwnd);
    Window* w = FindLocked(top);
    if (!w) return;
    // Only a sizing frame resizes, and a maximised or minimised window keeps its size.
    if (edge && (!(w->style & WS_THICKFRAME) || (w->style & (WS_MAXIMIZE | WS_MINIMIZE)))) return;
  }
  // The driver is called outside g_lock, on the top-level window, since only that has a native
  // counterpart to drag.
  IWin32Driver* d = NativeDriver(top);
  if (!d) return;
  if (edge) d->BeginResizeDrag(top, edge);
  else d->BeginMoveDrag(top);
}

}  // namespace
}  // namespace win32_internal

using namespace win32_internal;

namespace {

// Keeps a proposed size within the track limits. The upper bound is raised to the minimum when it
// is smaller, so clamp always gets lo <= hi: with a minimum of 200 and a maximum of 100, cx
// becomes 200. A move without resize, or a window with no limits, passes through unchanged.
LRESULT DefWindowPosChanging(HWND hwnd, WINDOWPOS* wp) {
  MINMAXINFO mmi;
  if ((wp->flags & SWP_NOSIZE) || !GetTrackLimits(hwnd, &mmi)) return 0;
  wp->cx = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
  wp->cy = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
  return 0;
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_SETTEXT: {
      // A null text pointer sets empty text.
      std::wstring text = lParam ? (LPCWSTR)lParam : L"";
      bool native;
      {
        std::lock_guard<std::mutex> lock(g_lock);
        Window* w = FindLocked(hwnd);
        if (!w) return FALSE;
        w->text = text;
        native = w->native;
      }
      // A native window also gets the new title from the driver, after the lock is dropped.
      if (native)
        if (IWin32Driver* d = Driver()) d->SetWindowText(hwnd, text);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      std::lock_guard<std::mutex> lock(g_lock);
      Window* w = FindLocked(hwnd);
      if (!w) return 0;
      // Copies at most wParam - 1 characters and always ends the buffer with a null. For example,
      // "Hello" with wParam 4 gives "Hel" and returns 3.
      size_t n = std::min<size_t>(w->text.size(), wParam - 1);
      wmemcpy((LPWSTR)lParam, w->text.data(), n);
      ((LPWSTR)lParam)[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> lock(g_lock);
      Window* w = FindLocked(hwnd);
      return w ? (LRESULT)w->text.size() : 0;
    }
    case WM_WINDOWPOSCHANGING:
      return DefWindowPosChanging(hwnd, (WINDOWPOS*)lParam);
    case WM_WINDOWPOSCHANGED:
      SendMoveAndSize(hwnd, ((const WINDOWPOS*)lParam)->flags);
      return 0;
    case WM_ACTIVATE:
      // A minimised window is activated without taking keyboard focus.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_NCHITTEST: {
      RECT rc;
      GetWindowRect(hwnd, &rc);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The whole window rectangle, right and bottom edges excluded, counts as client area. The
      // default hit test never reports a frame edge, so sizing only starts when a window procedure
      // returns edge codes itself.
      bool inside = pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
      return inside ? HTCLIENT : HTNOWHERE;
    }
    case WM_NCLBUTTONDOWN:
      // Edge hit codes and WMSZ values run in the same order, so subtracting HTLEFT maps them. For
      // example, HTRIGHT gives 11 - 10 + 1 = 2, which is WMSZ_RIGHT.
      if (wParam == HTCAPTION) SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      else if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT)
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE | (wParam - HTLEFT + WMSZ_LEFT), lParam);
      return 0;
    case WM_SETCURSOR:
      // The cast to short keeps negative hit-test codes negative.
      return DefSetCursor(hwnd, (short)LOWORD(lParam));
    case WM_SETICON:
      return DefSetIcon(hwnd, wParam, (HICON)lParam);
    case WM_GETICON:
      return DefGetIcon(hwnd, wParam);
    case WM_SYSCOMMAND:
      // The low four bits are masked off for matching. SC_SIZE reads them back as the WMSZ edge
      // that WM_NCLBUTTONDOWN put there.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE: BeginNativeDrag(hwnd, 0); break;
        case SC_SIZE: BeginNativeDrag(hwnd, (int)(wParam & 0xF)); break;
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // Unhandled wheel messages bubble up to the parent.
      HWND p = GetParent(hwnd);
      // Only a child window passes the wheel on. A top-level window, or one without a parent,
      // drops it.
      if (p && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) return SendMessageW(p, msg, wParam, lParam);
      return 0;
    }
  }
  return 0;
}
