// Where and how a window shows: position, size, z-order, visibility, the
// minimised or maximised state, and whether it takes input.
#include <algorithm>

#include "window_internal.h"

namespace win32_internal {

// Screen position found by adding each rect's top-left up the parent chain, so every Window::rect
// is relative to its parent; g_lock must be held, as every caller here does.
POINT ScreenOriginLocked(HWND hwnd) {
  POINT pt{0, 0};
  for (Window* w = FindLocked(hwnd); w; w = w->parent ? FindLocked(w->parent) : nullptr) {
    pt.x += w->rect.left;
    pt.y += w->rect.top;
  }
  return pt;
}

// Sends WM_MOVE with the position in parent client coordinates and WM_SIZE with the client size,
// skipping either one when flags carries SWP_NOMOVE or SWP_NOSIZE.
void SendMoveAndSize(HWND hwnd, UINT flags) {
  if (!(flags & SWP_NOMOVE)) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    POINT pt{rc.left, rc.top};
    HWND p = GetAncestor(hwnd, GA_PARENT);
    // Top-level windows report screen coordinates; children are converted to their parent's client
    // area.
    if (p && p != GetDesktopWindow()) ScreenToClient(p, &pt);
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(pt.x, pt.y));
  }
  if (!(flags & SWP_NOSIZE)) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    WPARAM kind = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(rc.right, rc.bottom));
  }
}

namespace {

void InvalidateAll(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// What a window that leaves WM_GETMINMAXINFO alone may track to: no limit.
constexpr LONG kNoTrackLimit = 100000;

}  // namespace

bool GetTrackLimits(HWND hwnd, MINMAXINFO* mmi) {
  const DWORD style = (DWORD)GetWindowLongPtrW(hwnd, GWL_STYLE);
  // Popups and children without a sizing border get no limits, and PassSizeLimits then passes zero
  // for both.
  if (!(style & WS_THICKFRAME) && (style & (WS_POPUP | WS_CHILD))) return false;
  *mmi = MINMAXINFO{};
  // The maximum starts at the no-limit value so a handler that only sets a minimum leaves the
  // maximum unlimited.
  mmi->ptMaxTrackSize = POINT{kNoTrackLimit, kNoTrackLimit};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)mmi);
  return true;
}

void PassSizeLimits(HWND hwnd) {
  IWin32Driver* d = NativeDriver(hwnd);
  // This path sends WM_GETMINMAXINFO, so it runs only on the window's own thread and only when a
  // native driver exists.
  if (!d || !IsOwnThread(hwnd)) return;
  MINMAXINFO mmi;
  SIZE min{0, 0}, max{0, 0};
  if (GetTrackLimits(hwnd, &mmi)) {
    min = SIZE{std::max<LONG>(0, mmi.ptMinTrackSize.x), std::max<LONG>(0, mmi.ptMinTrackSize.y)};
    // A maximum counts only when positive and below the no-limit value, and never drops below the
    // minimum: min 300 with max 200 gives 300, while max 0 or 100000 gives 0.
    auto side = [](LONG limit, LONG least) { return limit > 0 && limit < kNoTrackLimit ? std::max(limit, least) : 0; };
    max = SIZE{side(mmi.ptMaxTrackSize.x, min.cx), side(mmi.ptMaxTrackSize.y, min.cy)};
  }
  d->SetSizeLimits(hwnd, min, max);
}

BOOL SetWindowPosInternal(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags, bool fromDriver) {
  RECT old;
  bool child;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindValidLocked(hwnd);
    if (!w) return FALSE;
    old = w->rect;
    child = w->parent != nullptr;
  }
  // Negative sizes clamp to zero, and SWP_NOMOVE or SWP_NOSIZE keep the old values, so the
  // WM_WINDOWPOSCHANGING handler sees the full intended rectangle.
  WINDOWPOS wp{hwnd, insertAfter, x, y, std::max(0, cx), std::max(0, cy), flags};
  if (flags & SWP_NOMOVE) {
    wp.x = old.left;
    wp.y = old.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = Width(old);
    wp.cy = Height(old);
  }
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
  // The handler may have changed wp; its values are clamped again and become the new rect.
  RECT now{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
  const bool moved = now.left != old.left || now.top != old.top;
  const bool sized = Width(now) != Width(old) || Height(now) != Height(old);
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    // The window may have been destroyed while the message ran, so it is looked up again.
    if (!w) return FALSE;
    w->rect = now;
    // The restore rectangle is tracked only while the window is neither maximised nor minimised,
    // so ShowWindow can return to it later.
    if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal = now;
  }
  IWin32Driver* d = NativeDriver(hwnd, fromDriver);
  // Only top-level windows change topmost state; other insertAfter values reorder nothing here.
  if (!child && !(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
    bool top = insertAfter == HWND_TOPMOST;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      if (Window* w = FindLocked(hwnd)) w->exStyle = top ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~WS_EX_TOPMOST);
    }
    if (IWin32Driver* nd = NativeDriver(hwnd)) nd->SetTopmost(hwnd, top);
  }
  if (d && (moved || sized)) d->SetWindowPos(hwnd, now);
  if (sized && !(flags & SWP_NOREDRAW)) InvalidateAll(hwnd);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  WINDOWPOS done = wp;
  // SWP_NOMOVE and SWP_NOSIZE are added for whatever did not actually change, and the message is
  // sent only when something did.
  done.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  if (moved || sized) SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&done);
  return TRUE;
}

BOOL ShowWindowInternal(HWND hwnd, int cmd, bool fromDriver) {
  DWORD style;
  RECT normal;
  bool topLevel, noActivate, zoomedBefore;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindValidLocked(hwnd);
    if (!w) return FALSE;
    style = w->style;
    normal = w->normal;
    // Children and message-only windows are never activated.
    topLevel = !w->parent && !w->messageOnly;
    noActivate = w->exStyle & WS_EX_NOACTIVATE;
    zoomedBefore = w->zoomedBeforeMinimize;
  }
  const bool wasVisible = style & WS_VISIBLE;
  IWin32Driver* d = NativeDriver(hwnd, fromDriver);
  // Updates the stored style and refreshes the local copy, so the later checks see the style as it
  // now is.
  auto setStyle = [&](DWORD add, DWORD remove) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (Window* w = FindLocked(hwnd)) {
      w->style = (w->style | add) & ~remove;
      style = w->style;
    }
  };

  if (cmd == SW_HIDE) {
    // Hiding a hidden window sends nothing and returns FALSE, its previous visibility.
    if (!wasVisible) return FALSE;
    SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
    setStyle(0, WS_VISIBLE);
    if (d) d->ShowWindow(hwnd, false, false);
    HWND focus = GetFocus();
    // Focus and activation leave a window as it hides, including focus held by any of its
    // descendants.
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
    if (GetActiveWindow() == hwnd) SetActiveInternal(nullptr, false);
    return TRUE;
  }

  bool activate = topLevel && !noActivate;
  int state = 0;  // SW_MINIMIZE, SW_MAXIMIZE, SW_RESTORE or 0 for no change
  switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      state = SW_MINIMIZE;
      // Only SW_SHOWMINIMIZED may activate; SW_MINIMIZE and SW_SHOWMINNOACTIVE never do.
      activate = activate && cmd == SW_SHOWMINIMIZED;
      break;
    case SW_MAXIMIZE:
      state = SW_MAXIMIZE;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      // Restore commands change state only from minimised or maximised; on a normal window they
      // just show it.
      if (style & (WS_MINIMIZE | WS_MAXIMIZE)) state = SW_RESTORE;
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      activate = false;
      break;
    case SW_SHOW:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (!wasVisible) {
    SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    setStyle(WS_VISIBLE, 0);
    // A window that becomes visible is wholly invalidated so it gets a full paint.
    InvalidateAll(hwnd);
  }

  if (state == SW_MINIMIZE && !(style & WS_MINIMIZE)) {
    {
      std::lock_guard<std::mutex> lock(g_lock);
      // Records whether the window was maximised, so a later restore from minimised goes back to
      // maximised.
      if (Window* w = FindLocked(hwnd)) w->zoomedBeforeMinimize = w->style & WS_MAXIMIZE;
    }
    setStyle(WS_MINIMIZE, WS_MAXIMIZE);
    if (d) d->SetWindowState(hwnd, SW_MINIMIZE);
    SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    if (GetActiveWindow() == hwnd) SetActiveInternal(nullptr, false);
    // A minimised window is not activated, even when the command asked for it.
    activate = false;
  } else if (state == SW_MAXIMIZE && !(style & WS_MAXIMIZE)) {
    setStyle(WS_MAXIMIZE, WS_MINIMIZE);
    if (d) d->SetWindowState(hwnd, SW_MAXIMIZE);
    // A maximise reported by the driver only sends WM_SIZE, here with zero in lParam.
    if (fromDriver) {
      SendMessageW(hwnd, WM_SIZE, SIZE_MAXIMIZED, 0);
    } else {
      RECT work = WorkAreaFor(hwnd);
      RECT rc;
      GetWindowRect(hwnd, &rc);
      // A window already covering the work area only gets WM_SIZE; otherwise it is moved through
      // SetWindowPosInternal, which sends the position messages.
      if (rc.left == work.left && rc.top == work.top && Width(rc) == Width(work) && Height(rc) == Height(work)) {
        GetClientRect(hwnd, &rc);
        SendMessageW(hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(rc.right, rc.bottom));
      } else {
        SetWindowPosInternal(hwnd, nullptr, work.left, work.top, Width(work), Height(work),
                             SWP_NOZORDER | SWP_NOACTIVATE, false);
      }
    }
    {
      std::lock_guard<std::mutex> lock(g_lock);
      // Writes back the rectangle read at the start, so whatever ran during the maximise leaves
      // the restore target unchanged.
      if (Window* w = FindLocked(hwnd)) w->normal = normal;
    }
  } else if (state == SW_RESTORE) {
    const bool wasMin = style & WS_MINIMIZE;
    // A window that was maximised before being minimised returns to maximised and keeps its
    // current rectangle.
    if (wasMin && zoomedBefore) {
      setStyle(WS_MAXIMIZE, WS_MINIMIZE);
      if (d) d->SetWindowState(hwnd, SW_MAXIMIZE);
      RECT rc;
      GetClientRect(hwnd, &rc);
      SendMessageW(hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(rc.right, rc.bottom));
    } else {
      setStyle(0, WS_MINIMIZE | WS_MAXIMIZE);
      if (d) d->SetWindowState(hwnd, SW_RESTORE);
      RECT rc;
      GetWindowRect(hwnd, &rc);
      bool same = rc.left == normal.left && rc.top == normal.top && Width(rc) == Width(normal) &&
                  Height(rc) == Height(normal);
      // A restore reported by the driver, or a window already at its normal rectangle, only gets
      // WM_SIZE; otherwise it is moved back to the normal rectangle.
      if (fromDriver || same) {
        GetClientRect(hwnd, &rc);
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
      } else {
        SetWindowPosInternal(hwnd, nullptr, normal.left, normal.top, Width(normal), Height(normal),
                             SWP_NOZORDER | SWP_NOACTIVATE, false);
      }
    }
  }
  // The driver is told to show the window only when it was hidden before; state changes on visible
  // windows went through SetWindowState.
  if (d && !wasVisible) d->ShowWindow(hwnd, true, activate);
  if (activate && !fromDriver) SetActiveInternal(hwnd, false);
  // Returns the previous visibility, as Win32 ShowWindow does.
  return wasVisible ? TRUE : FALSE;
}

}  // namespace win32_internal

using namespace win32_internal;

BOOL ShowWindow(HWND hwnd, int cmd) {
  BOOL fromOwner;
  if (CalledOnOwner(hwnd, [&] { return ShowWindow(hwnd, cmd); }, &fromOwner)) return fromOwner;
  return ShowWindowInternal(hwnd, cmd, false);
}

BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Visible only when this window and every ancestor carry WS_VISIBLE; an unknown handle falls
  // through to FALSE.
  for (Window* w = FindLocked(hwnd); w; w = w->parent ? FindLocked(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return FindLocked(hwnd) != nullptr;
}

BOOL IsIconic(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  BOOL fromOwner;
  if (CalledOnOwner(hwnd, [&] { return EnableWindow(hwnd, enable); }, &fromOwner)) return fromOwner;
  bool wasDisabled;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return FALSE;
    wasDisabled = w->style & WS_DISABLED;
    // An unchanged state returns the current disabled flag without sending WM_ENABLE.
    if (wasDisabled == !enable) return wasDisabled;
    w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
  }
  if (!enable) {
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
    HWND capture = GetCapture();
    // Disabling drops focus and mouse capture held by the window or any of its descendants.
    if (capture && (capture == hwnd || IsChild(hwnd, capture))) ReleaseCapture();
  }
  if (IWin32Driver* d = NativeDriver(hwnd)) d->EnableWindow(hwnd, enable);
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  // Returns whether the window was disabled before the call, as Win32 does.
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  if (hwnd == kDesktop) return TRUE;
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  BOOL fromOwner;
  auto call = [&] { return SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags); };
  if (CalledOnOwner(hwnd, call, &fromOwner)) return fromOwner;
  return SetWindowPosInternal(hwnd, insertAfter, x, y, cx, cy, flags, false);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == kDesktop) {
    *rect = Monitors().front().rcMonitor;
    return TRUE;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindValidLocked(hwnd);
  if (!w) return FALSE;
  POINT o = ScreenOriginLocked(hwnd);
  *rect = RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  RECT wr;
  if (!GetWindowRect(hwnd, &wr)) return FALSE;
  *rect = RECT{0, 0, Width(wr), Height(wr)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  RECT wr;
  if (!pt || !GetWindowRect(hwnd, &wr)) return FALSE;
  // Client coordinates are offset by the window's screen origin alone, which matches GetClientRect
  // having no border.
  pt->x += wr.left;
  pt->y += wr.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  RECT wr;
  if (!pt || !GetWindowRect(hwnd, &wr)) return FALSE;
  pt->x -= wr.left;
  pt->y -= wr.top;
  return TRUE;
}
