// Window state: visibility, placement, text, activation, focus, capture, painting.
#include <algorithm>
#include <cstring>
#include <set>

#include "window_internal.h"

namespace win32_internal {
namespace {

// Foreground window across all queues. SetActiveInternal sets it, and it is cleared when that
// window is deactivated to nothing or forgotten.
HWND g_foreground = nullptr;
// Last pointer position recorded by SetCursorPosLocked, in screen coordinates. GetCursorPos
// answers with it when the driver gives no position.
POINT g_cursor{0, 0};
WPARAM g_buttons = 0;  // mouse buttons held, as the last mouse input said
// SetCursor tells the driver about shape changes on this window.
HWND g_pointerTop = nullptr;  // the top-level window of the last mouse input
// Shape stored by SetCursor and returned by GetCursor.
HCURSOR g_cursorShape = nullptr;

// The desktop is a fixed handle that is not in the window table.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000));  // below every window handle

// An HDC is the address of one of these heap records. top is hwnd's top-level window, cairo is the
// driver's paint context (null without a native driver), and clipTop is the clip in top-level
// coordinates.
struct DcRecord {
  HWND hwnd;
  HWND top;
  void* cairo;
  RECT clipTop;
};

// HDCs currently handed out, guarded by g_lock. A handle is dereferenced only after it is found
// here, so an unknown or already released HDC is refused instead of read.
std::set<HDC>& LiveDcs() {
  static std::set<HDC> dcs;
  return dcs;
}

// Native windows, when this thread's calls should reach the driver.
}  // namespace

// Gives the driver only when hwnd is a native window and the call did not come from the driver
// itself, so a change the driver reported is not sent back to it. It takes g_lock, so callers must
// not hold it.
IWin32Driver* NativeDriver(HWND hwnd, bool fromDriver) {
  if (fromDriver) return nullptr;
  IWin32Driver* d = Driver();
  if (!d) return nullptr;
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  return w && w->native ? d : nullptr;
}

namespace {

RECT WorkAreaFor(HWND hwnd) {
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  // If the lookup fails, mi stays zero-filled and the work area comes back empty.
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
  return mi.rcWork;
}

void InvalidateAll(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// origin is hwnd's offset inside its top-level window. Example: a child at screen (110,220) in a
// top-level window at (100,200) gives origin (10,20), and a client clip {0,0,50,30} becomes
// clipTop {10,20,60,50}. The driver is asked for a paint context outside g_lock, and the record is
// registered only after that.
HDC MakeDc(HWND hwnd, const RECT& clientClip) {
  DcRecord rec{hwnd, nullptr, nullptr, {}};
  POINT origin{0, 0};
  {
    std::lock_guard<std::mutex> lock(g_lock);
    rec.top = TopLevelLocked(hwnd);
    POINT topOrigin = ScreenOriginLocked(rec.top);
    POINT mine = ScreenOriginLocked(hwnd);
    origin = POINT{mine.x - topOrigin.x, mine.y - topOrigin.y};
    rec.clipTop = RECT{clientClip.left + origin.x, clientClip.top + origin.y, clientClip.right + origin.x,
                       clientClip.bottom + origin.y};
  }
  if (IWin32Driver* d = NativeDriver(rec.top)) rec.cairo = d->BeginPaint(rec.top, origin, rec.clipTop);
  HDC hdc = reinterpret_cast<HDC>(new DcRecord(rec));
  std::lock_guard<std::mutex> lock(g_lock);
  LiveDcs().insert(hdc);
  return hdc;
}

// Unregistering under the lock comes first, so a second release of the same HDC returns false and
// the record is deleted only once. The driver's EndPaint then runs unlocked, with the same
// top-level window and clip that BeginPaint got.
bool FreeDc(HDC hdc) {
  DcRecord* rec;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!LiveDcs().erase(hdc)) return false;
    rec = reinterpret_cast<DcRecord*>(hdc);
  }
  if (rec->cairo) {
    // Uses Driver() rather than NativeDriver, so the context is still ended when rec->top is no
    // longer in the table.
    if (IWin32Driver* d = Driver()) d->EndPaint(rec->top, rec->cairo, rec->clipTop);
  }
  delete rec;
  return true;
}

}  // namespace

// An empty side is the identity; otherwise the bounding box. Example: {0,0,10,10} with {5,5,20,8}
// gives {0,0,20,10}.
RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // An empty overlap is normalized to all zeros. Example: {0,0,10,10} with {5,5,20,8} gives
  // {5,5,10,8}, while disjoint rectangles give {0,0,0,0}.
  return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

void GetCursorPosLocked(POINT* pt) { *pt = g_cursor; }

// Drops the queue's focus, active, capture, leave-tracking and hover references to w, plus the
// global foreground and pointer window, so that none of them keeps naming the handle. The caller
// holds g_lock.
void ForgetWindowLocked(Window* w) {
  auto& q = *w->queue;
  if (q.focus == w->hwnd) q.focus = nullptr;
  if (q.active == w->hwnd) q.active = nullptr;
  if (q.capture == w->hwnd) q.capture = nullptr;
  if (q.tracking == w->hwnd) q.tracking = nullptr;
  if (q.hovering == w->hwnd) q.hovering = nullptr;
  if (g_foreground == w->hwnd) g_foreground = nullptr;
  if (g_pointerTop == w->hwnd) g_pointerTop = nullptr;
}

void SetCursorPosLocked(POINT screen, HWND top) {
  g_cursor = screen;
  g_pointerTop = top;
}

void SetButtonsLocked(UINT msg, WPARAM keys) {
  const WPARAM all = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
  // Only the three button bits are kept; modifier bits in keys are dropped.
  g_buttons = keys & all;
  // A press or release names its own button whatever the keys held before it.
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) g_buttons |= MK_LBUTTON;
  if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK) g_buttons |= MK_RBUTTON;
  if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK) g_buttons |= MK_MBUTTON;
  // A release clears its own bit even when keys still reports the button. Example: WM_LBUTTONUP
  // with keys = MK_LBUTTON | MK_SHIFT leaves g_buttons at 0.
  if (msg == WM_LBUTTONUP) g_buttons &= ~static_cast<WPARAM>(MK_LBUTTON);
  if (msg == WM_RBUTTONUP) g_buttons &= ~static_cast<WPARAM>(MK_RBUTTON);
  if (msg == WM_MBUTTONUP) g_buttons &= ~static_cast<WPARAM>(MK_MBUTTON);
}

// The rect is read under the lock, and the lock is released before each SendMessageW because
// handlers call back into these functions. Order: WM_WINDOWPOSCHANGING, which may edit wp; then
// the stored rect is committed; then the topmost change, the driver update, the invalidation, show
// or hide, and finally WM_WINDOWPOSCHANGED.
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
  // Negative sizes clamp to zero.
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
  // Built from wp after the WM_WINDOWPOSCHANGING handler may have changed it, so its sizes are
  // clamped again.
  RECT now{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
  const bool moved = now.left != old.left || now.top != old.top;
  const bool sized = Width(now) != Width(old) || Height(now) != Height(old);
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    // The window can be destroyed during WM_WINDOWPOSCHANGING. In that case the call fails and
    // nothing else is sent.
    if (!w) return FALSE;
    w->rect = now;
    // normal keeps the restored placement. While the window is maximized or minimized a new rect
    // is not remembered, so a restore returns to the earlier place.
    if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal = now;
  }
  IWin32Driver* d = NativeDriver(hwnd, fromDriver);
  // Only windows without a parent take the topmost flag, and only for HWND_TOPMOST or
  // HWND_NOTOPMOST. Other insertAfter values reorder nothing here.
  if (!child && !(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
    bool top = insertAfter == HWND_TOPMOST;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      if (Window* w = FindLocked(hwnd)) w->exStyle = top ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~WS_EX_TOPMOST);
    }
    // This lookup does not pass fromDriver, unlike d above.
    if (IWin32Driver* nd = NativeDriver(hwnd)) nd->SetTopmost(hwnd, top);
  }
  if (d && (moved || sized)) d->SetWindowPos(hwnd, now);
  // Only a size change invalidates; a pure move keeps the existing update region.
  if (sized && !(flags & SWP_NOREDRAW)) InvalidateAll(hwnd);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  WINDOWPOS done = wp;
  // Adds NOMOVE or NOSIZE for whatever did not change; for example, a pure move reports
  // SWP_NOSIZE. If neither changed, no WM_WINDOWPOSCHANGED is sent.
  done.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  if (moved || sized) SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&done);
  return TRUE;
}

// Takes a snapshot under the lock, then either hides the window or shows it and applies the
// minimize, maximize or restore state. It returns the previous visibility.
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
    // Only windows with no parent that are not message-only can be activated by showing them.
    topLevel = !w->parent && !w->messageOnly;
    noActivate = w->exStyle & WS_EX_NOACTIVATE;
    zoomedBefore = w->zoomedBeforeMinimize;
  }
  const bool wasVisible = style & WS_VISIBLE;
  IWin32Driver* d = NativeDriver(hwnd, fromDriver);
  // Updates the style under the lock and refreshes the local copy, so later checks in this
  // function see the new bits.
  auto setStyle = [&](DWORD add, DWORD remove) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (Window* w = FindLocked(hwnd)) {
      w->style = (w->style | add) & ~remove;
      style = w->style;
    }
  };

  if (cmd == SW_HIDE) {
    // Hiding a hidden window sends nothing and reports that it was not visible.
    if (!wasVisible) return FALSE;
    SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
    setStyle(0, WS_VISIBLE);
    if (d) d->ShowWindow(hwnd, false, false);
    HWND focus = GetFocus();
    // Focus inside the hidden subtree is dropped, and so is activation if this was the active
    // window.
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
      // Of the minimize commands, only SW_SHOWMINIMIZED keeps activation.
      activate = activate && cmd == SW_SHOWMINIMIZED;
      break;
    case SW_MAXIMIZE:
      state = SW_MAXIMIZE;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      // Restore-type commands change the state only when the window is minimized or maximized; on
      // a normal window they just show it.
      if (style & (WS_MINIMIZE | WS_MAXIMIZE)) state = SW_RESTORE;
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      activate = false;
      break;
    case SW_SHOW:
      break;
    default:
      // An unknown command fails before anything changes.
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (!wasVisible) {
    SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    setStyle(WS_VISIBLE, 0);
    // A window becoming visible gets its whole client area marked for repaint.
    InvalidateAll(hwnd);
  }

  if (state == SW_MINIMIZE && !(style & WS_MINIMIZE)) {
    {
      std::lock_guard<std::mutex> lock(g_lock);
      // Records whether the window was maximized, so that restoring from minimized returns it to
      // maximized.
      if (Window* w = FindLocked(hwnd)) w->zoomedBeforeMinimize = w->style & WS_MAXIMIZE;
    }
    setStyle(WS_MINIMIZE, WS_MAXIMIZE);
    if (d) d->SetWindowState(hwnd, SW_MINIMIZE);
    SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    // A minimized window does not stay active, and the show below does not activate it.
    if (GetActiveWindow() == hwnd) SetActiveInternal(nullptr, false);
    activate = false;
  } else if (state == SW_MAXIMIZE && !(style & WS_MAXIMIZE)) {
    setStyle(WS_MAXIMIZE, WS_MINIMIZE);
    if (d) d->SetWindowState(hwnd, SW_MAXIMIZE);
    if (fromDriver) {
      // The driver has already placed the window, so only WM_SIZE is reported, with zero in
      // lParam.
      SendMessageW(hwnd, WM_SIZE, SIZE_MAXIMIZED, 0);
    } else {
      RECT work = WorkAreaFor(hwnd);
      RECT rc;
      GetWindowRect(hwnd, &rc);
      // A window that already covers the work area exactly (for example {0,0,1920,1040}) only gets
      // WM_SIZE with its client size. Otherwise SetWindowPosInternal moves it, which sends the
      // WINDOWPOS messages.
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
      // Puts back the placement taken at entry, so the pre-maximize rect survives the move to the
      // work area.
      if (Window* w = FindLocked(hwnd)) w->normal = normal;
    }
  } else if (state == SW_RESTORE) {
    const bool wasMin = style & WS_MINIMIZE;
    // A window that was maximized before it was minimized goes back to maximized, without being
    // moved.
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
      // When the call came from the driver, or the window already sits at its normal placement,
      // only WM_SIZE is sent. Otherwise the window is moved back to normal.
      if (fromDriver || same) {
        GetClientRect(hwnd, &rc);
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
      } else {
        SetWindowPosInternal(hwnd, nullptr, normal.left, normal.top, Width(normal), Height(normal),
                             SWP_NOZORDER | SWP_NOACTIVATE, false);
      }
    }
  }
  // The driver shows the window only when it first becomes visible, after the state change, and
  // with the final activate decision.
  if (d && !wasVisible) d->ShowWindow(hwnd, true, activate);
  if (activate && !fromDriver) SetActiveInternal(hwnd, false);
  return wasVisible ? TRUE : FALSE;
}

// Activation is per queue, and hwnd is raised to its top-level window. Re-activating the current
// window only refreshes the foreground. Otherwise the active window, the foreground and the root
// owner's last popup are updated under the lock, and then WA_INACTIVE goes to the old window and
// WA_ACTIVE to the new one.
HWND SetActiveInternal(HWND hwnd, bool fromDriver) {
  auto me = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (hwnd) {
      Window* w = FindLocked(hwnd);
      // A window of another thread cannot be activated here; null is returned and nothing changes.
      if (!w || w->queue != me) return nullptr;
      hwnd = TopLevelLocked(hwnd);
    }
    old = me->active;
    if (old == hwnd) {
      if (hwnd) g_foreground = hwnd;
      return old;
    }
    me->active = hwnd;
    if (hwnd) {
      g_foreground = hwnd;
      HWND root = hwnd;
      for (Window* o = FindLocked(hwnd); o && o->owner; o = FindLocked(o->owner)) root = o->owner;
      // Records hwnd as the last active popup of its root owner, or clears it when the root itself
      // is active. GetLastActivePopup reads this.
      if (Window* r = FindLocked(root)) r->lastActivePopup = root == hwnd ? nullptr : hwnd;
    }
    else if (g_foreground == old) g_foreground = nullptr;
  }
  if (old) {
    SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)hwnd);
    HWND focus = GetFocus();
    // Deactivating to no window drops focus. Switching to another window leaves focus to the new
    // window's handling.
    if (focus && !hwnd) SetFocus(nullptr);
  }
  if (hwnd) {
    if (!fromDriver)
      if (IWin32Driver* d = NativeDriver(hwnd)) d->Activate(hwnd);
    SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, (LPARAM)old);
  }
  return old;
}

// Monitors() is never empty: it uses the driver's list when that list has entries, and otherwise
// one primary 1920x1080 screen whose work area is 40 pixels shorter.
std::vector<Win32Monitor> Monitors() {
  if (IWin32Driver* d = Driver()) {
    auto list = d->GetMonitors();
    if (!list.empty()) return list;
  }
  return {Win32Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}};
}

}  // namespace win32_internal

using namespace win32_internal;

// Window state changes run on the window's own thread, where its driver lives:
// true (with the answer in *out) when `call` ran there for another thread.
template <class F>
bool CalledOnOwner(HWND hwnd, F call, BOOL* out) {
  LRESULT r;
  // When RunOnOwnerThread declines, the caller proceeds locally. Otherwise the callable's result,
  // passed through as an LRESULT, becomes *out.
  if (!RunOnOwnerThread(hwnd, [&]() -> LRESULT { return call(); }, &r)) return false;
  *out = (BOOL)r;
  return true;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  BOOL fromOwner;
  // The lambda re-enters ShowWindow on the owner thread. There CalledOnOwner declines and the
  // internal version runs.
  if (CalledOnOwner(hwnd, [&] { return ShowWindow(hwnd, cmd); }, &fromOwner)) return fromOwner;
  return ShowWindowInternal(hwnd, cmd, false);
}

BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Every window up the parent chain must have WS_VISIBLE. The walk ends at the first parent that
  // is missing from the table.
  for (Window* w = FindLocked(hwnd); w; w = w->parent ? FindLocked(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  // For an unknown hwnd the loop never runs, so this check is what makes the result FALSE.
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
    // When the window is already in the requested state, the call returns the previous disabled
    // state without sending messages.
    if (wasDisabled == !enable) return wasDisabled;
    w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
  }
  if (!enable) {
    HWND focus = GetFocus();
    // Disabling drops focus and capture held anywhere in the subtree before the driver and
    // WM_ENABLE hear of it.
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
    HWND capture = GetCapture();
    if (capture && (capture == hwnd || IsChild(hwnd, capture))) ReleaseCapture();
  }
  if (IWin32Driver* d = NativeDriver(hwnd)) d->EnableWindow(hwnd, enable);
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  // Nonzero when the window was disabled before the call.
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  if (hwnd == kDesktop) return TRUE;
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// A FALSE repaint maps to SWP_NOREDRAW. The call never changes z-order or activation.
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
  // The screen origin plus the stored size. Example: origin (100,50) with a 300x200 rect gives
  // {100,50,400,250}.
  POINT o = ScreenOriginLocked(hwnd);
  *rect = RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
  return TRUE;
}

// The client rect has the window rect's size at (0,0) with no frame subtracted, so client and
// window coordinates coincide.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  RECT wr;
  if (!GetWindowRect(hwnd, &wr)) return FALSE;
  *rect = RECT{0, 0, Width(wr), Height(wr)};
  return TRUE;
}

// Offsets by the window's screen origin, because the client origin equals the window origin.
BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  RECT wr;
  if (!pt || !GetWindowRect(hwnd, &wr)) return FALSE;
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

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  // A null text is sent as an empty string. The result is WM_SETTEXT's return value.
  return SendMessageW(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count) {
  if (!buffer || count <= 0) return 0;
  // The buffer is cleared first, so a call that copies nothing still leaves an empty string.
  buffer[0] = 0;
  // Another thread's window answers from the stored text, as on Windows.
  if (IsOwnThread(hwnd)) return (int)SendMessageW(hwnd, WM_GETTEXT, (WPARAM)count, (LPARAM)buffer);
  return (int)DefWindowProcW(hwnd, WM_GETTEXT, (WPARAM)count, (LPARAM)buffer);
}

int GetWindowTextLengthW(HWND hwnd) {
  // Same split as GetWindowTextW: the window procedure answers on its own thread, and the stored
  // text answers elsewhere.
  if (IsOwnThread(hwnd)) return (int)SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
  return (int)DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

HWND GetParent(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  // A child reports its parent, a popup its owner, and any other window null.
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (w->parent && (cmd == GW_HWNDNEXT || cmd == GW_HWNDPREV || cmd == GW_HWNDFIRST || cmd == GW_HWNDLAST)) {
    // Sibling order is the parent's children list; a window with no parent gets null.
    auto& sib = FindLocked(w->parent)->children;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    switch (cmd) {
      case GW_HWNDFIRST: return sib.front();
      case GW_HWNDLAST: return sib.back();
      case GW_HWNDNEXT: return (it + 1) != sib.end() ? *(it + 1) : nullptr;
      case GW_HWNDPREV: return it != sib.begin() ? *(it - 1) : nullptr;
    }
  }
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    // The desktop handle for top-level windows, but null for message-only ones.
    case GA_PARENT: return w->parent ? w->parent : (w->messageOnly ? nullptr : kDesktop);
    case GA_ROOT: return TopLevelLocked(hwnd);
    case GA_ROOTOWNER: {
      HWND h = TopLevelLocked(hwnd);
      for (Window* o = FindLocked(h); o && o->owner; o = FindLocked(o->owner)) h = o->owner;
      return h;
    }
  }
  return nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  return IsDescendantLocked(parent, hwnd);
}

// Classes are compared by name, case-insensitively, through GetClassNameW; a className given as an
// atom filters nothing. The lock is taken separately for the list and for each text check.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  std::vector<HWND> tops;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    ListTopLevelsLocked(tops);
  }
  for (HWND h : tops) {
    WCHAR cls[256];
    if (className && !IS_INTRESOURCE(className)) {
      if (!GetClassNameW(h, cls, 256) || wcscasecmp(cls, className) != 0) continue;
    }
    if (windowName) {
      std::lock_guard<std::mutex> lock(g_lock);
      Window* w = FindLocked(h);
      if (!w || w->text != windowName) continue;
    }
    return h;
  }
  return nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  // Fails for invalid handles and the desktop. Otherwise it activates the window on the owner's
  // thread.
  if (!IsWindow(hwnd) || hwnd == kDesktop) return FALSE;
  BOOL fromOwner;
  if (CalledOnOwner(hwnd, [&] { return SetForegroundWindow(hwnd); }, &fromOwner)) return fromOwner;
  SetActiveInternal(hwnd, false);
  return TRUE;
}

HWND GetForegroundWindow() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_foreground;
}

HWND SetActiveWindow(HWND hwnd) { return SetActiveInternal(hwnd, false); }

// The active window of the calling thread's queue only.
HWND GetActiveWindow() {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(g_lock);
  return q->active;
}

// Tries three answers in turn. First, the root owner's recorded popup, if it is still shown over
// hwnd. Then hwnd itself, if it is enabled. Finally, the newest top-level window shown over it.
// "Shown over" means visible, enabled, not being destroyed, and owned by hwnd directly or through
// owners.
HWND GetLastActivePopup(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  auto shownOver = [hwnd](Window* p) {
    if (!p || p->destroying || !(p->style & WS_VISIBLE) || (p->style & WS_DISABLED)) return false;
    // Follows p's owner chain and is true when some owner along it is hwnd.
    for (Window* o = p; o && o->owner; o = FindLocked(o->owner))
      if (o->owner == hwnd) return true;
    return false;
  };
  HWND root = hwnd;
  for (Window* o = w; o && o->owner; o = FindLocked(o->owner)) root = o->owner;
  Window* r = FindLocked(root);
  if (Window* last = r ? FindLocked(r->lastActivePopup) : nullptr; shownOver(last)) return last->hwnd;
  if (!(w->style & WS_DISABLED)) return hwnd;
  // Something modal holds the window. Handles only grow: of the windows still
  // up over it, the newest is the innermost dialog.
  std::vector<HWND> tops;
  ListTopLevelsLocked(tops);
  // Newest handles come last in the list, so the walk runs backwards.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (shownOver(FindLocked(*it))) return *it;
  return hwnd;
}

HWND SetFocus(HWND hwnd) {
  auto q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (hwnd) {
      Window* w = FindLocked(hwnd);
      // Only windows of the calling thread's queue that are not disabled can take focus. A null
      // hwnd clears focus.
      if (!w || w->queue != q || (w->style & WS_DISABLED)) return nullptr;
    }
  }
  // The top-level window is activated first (its default handling focuses itself).
  if (hwnd) {
    HWND top = GetAncestor(hwnd, GA_ROOT);
    if (top && GetActiveWindow() != top) SetActiveInternal(top, false);
  }
  HWND old;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // The window can be destroyed while being activated.
    if (hwnd && !FindLocked(hwnd)) return nullptr;
    old = q->focus;
    if (old == hwnd) return old;
    q->focus = hwnd;
  }
  // WM_KILLFOCUS goes to the old window only if it still exists.
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
  // WM_SETFOCUS is sent only if focus is still hwnd after the WM_KILLFOCUS handler, which may have
  // moved it.
  if (hwnd && GetFocus() == hwnd) SendMessageW(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
  return old;
}

HWND GetFocus() {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(g_lock);
  return q->focus;
}

// The window must belong to the calling thread's queue. The previous capture window gets
// WM_CAPTURECHANGED, and the driver grabs the pointer for the top-level window.
HWND SetCapture(HWND hwnd) {
  auto q = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w || w->queue != q) return nullptr;
    old = q->capture;
    q->capture = hwnd;
  }
  if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (IWin32Driver* d = NativeDriver(top)) d->SetCapture(top, true);
  return old;
}

// Returns TRUE even when nothing held capture; the driver and WM_CAPTURECHANGED are involved only
// when something did.
BOOL ReleaseCapture() {
  auto q = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    old = q->capture;
    q->capture = nullptr;
  }
  if (old) {
    HWND top = GetAncestor(old, GA_ROOT);
    if (IWin32Driver* d = NativeDriver(top)) d->SetCapture(top, false);
    SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  }
  return TRUE;
}

HWND GetCapture() {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(g_lock);
  return q->capture;
}

HWND GetDesktopWindow() { return kDesktop; }

// ---- Painting ---------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  // Null and the desktop succeed without recording anything.
  if (!hwnd || hwnd == kDesktop) return TRUE;
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindValidLocked(hwnd);
    if (!w) return FALSE;
    RECT client{0, 0, Width(w->rect), Height(w->rect)};
    // Clipped to the client area. Example: {-5,-5,10,10} on a 100x50 window becomes {0,0,10,10}.
    // An empty result succeeds without waking the queue.
    RECT r = rect ? Intersect(*rect, client) : client;
    if (IsEmpty(r)) return TRUE;
    // The update area grows as a bounding box, and the erase request sticks until BeginPaint takes
    // it.
    w->update = Union(w->update, r);
    w->erase = w->erase || erase;
    q = w->queue;
  }
  // Wakes the owning queue so its loop sees the pending paint.
  q->Wake();
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->update;
  // The third parameter is ignored; the result says whether an update is pending.
  return !IsEmpty(w->update);
}

BOOL UpdateWindow(HWND hwnd) {
  BOOL fromOwner;
  if (CalledOnOwner(hwnd, [&] { return UpdateWindow(hwnd); }, &fromOwner)) return fromOwner;
  bool pending;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return FALSE;
    // Only the window's own WS_VISIBLE bit is checked, not its ancestors'. WM_PAINT is sent
    // synchronously.
    pending = !IsEmpty(w->update) && (w->style & WS_VISIBLE);
  }
  if (pending) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps) return nullptr;
  *ps = PAINTSTRUCT{};
  RECT area;
  bool erase;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return nullptr;
    // The update area and erase flag are taken and cleared in one locked step, so invalidations
    // made during painting start a fresh area.
    area = w->update;
    erase = w->erase;
    w->update = RECT{0, 0, 0, 0};
    w->erase = false;
  }
  ps->hdc = MakeDc(hwnd, area);
  ps->rcPaint = area;
  // fErase is TRUE when an erase was wanted and WM_ERASEBKGND returned zero.
  ps->fErase = erase ? !SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)ps->hdc, 0) : FALSE;
  return ps->hdc;
}

// True only when ps->hdc was a live DC.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) { return ps && FreeDc(ps->hdc); }

HDC GetDC(HWND hwnd) {
  RECT rc;
  // The desktop gets no DC even though its rect is known.
  if (!GetClientRect(hwnd, &rc) || hwnd == kDesktop) return nullptr;
  return MakeDc(hwnd, rc);
}

int ReleaseDC(HWND, HDC hdc) { return FreeDc(hdc) ? 1 : 0; }

HWND WindowFromDC(HDC hdc) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Only a registered HDC is read as a record.
  return LiveDcs().count(hdc) ? reinterpret_cast<DcRecord*>(hdc)->hwnd : nullptr;
}

void* Win32DcCairo(HDC hdc) {
  std::lock_guard<std::mutex> lock(g_lock);
  return LiveDcs().count(hdc) ? reinterpret_cast<DcRecord*>(hdc)->cairo : nullptr;
}

// ---- Mouse --------------------------------------------------------------------

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  // The driver's position is preferred, with the stored position as a fallback.
  if (IWin32Driver* d = Driver())
    if (d->GetCursorPos(pt)) return TRUE;
  std::lock_guard<std::mutex> lock(g_lock);
  *pt = g_cursor;
  return TRUE;
}

short GetKeyState(int vk) {
  // Only the three mouse buttons are answered; other keys give 0. A held button sets the high bit;
  // for example, VK_LBUTTON with the left button down gives 0x8000.
  const WPARAM bit = vk == VK_LBUTTON ? MK_LBUTTON : vk == VK_RBUTTON ? MK_RBUTTON : vk == VK_MBUTTON ? MK_MBUTTON : 0;
  if (!bit) return 0;
  WPARAM keys = 0;
  IWin32Driver* d = Driver();
  // Uses the driver's button state when it gives one, otherwise the last mouse input's.
  if (!d || !d->GetPointerButtons(&keys)) {
    std::lock_guard<std::mutex> lock(g_lock);
    keys = g_buttons;
  }
  return (keys & bit) ? static_cast<short>(0x8000) : 0;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  ULONG_PTR id = (ULONG_PTR)name;
  // Only system cursor ids in the listed ranges, asked for with a null instance, are accepted; the
  // handle is the id itself. Anything else gives null.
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

// ---- Monitors -----------------------------------------------------------------

namespace {

// Area of the overlap; 0 when the rectangles are disjoint.
LONG Overlap(const RECT& a, const RECT& b) {
  RECT r = Intersect(a, b);
  return IsEmpty(r) ? 0 : Width(r) * Height(r);
}

long long Distance(const RECT& r, POINT p) {
  // Squared distance from p to the rectangle, 0 inside it. Right and bottom are exclusive, so a
  // point on r.right is one away. Example: r {0,0,100,100} and p (103,50) give dx 4, dy 0, result
  // 16.
  long long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  long long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

// Handles are the index plus one, so null never names a monitor; GetMonitorInfoW subtracts the one
// back.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }

// Used when nothing overlaps. It returns null for DEFAULTTONULL, the nearest monitor by centre
// distance for DEFAULTTONEAREST, and otherwise the primary monitor, or the first one if none is
// marked.
HMONITOR Fallback(const std::vector<Win32Monitor>& list, const RECT& r, DWORD flags) {
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  size_t best = 0;
  if (flags == MONITOR_DEFAULTTONEAREST) {
    // Example: the probe {2000,0,2001,1} has centre (2000,0). Ties keep the lower index.
    POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    for (size_t i = 1; i < list.size(); ++i)
      if (Distance(list[i].rcMonitor, c) < Distance(list[best].rcMonitor, c)) best = i;
    return MonitorHandle(best);
  }
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].primary) return MonitorHandle(i);
  return MonitorHandle(0);
}

}  // namespace

// Picks the monitor with the largest overlap. The comparison is strict, so ties go to the lower
// index.
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (!rect) return nullptr;
  auto list = Monitors();
  size_t best = list.size();
  LONG bestArea = 0;
  RECT probe = *rect;
  // An empty rect becomes a 1x1 probe at its top-left corner, so a degenerate rect still lands on
  // a monitor.
  if (IsEmpty(probe)) probe = RECT{probe.left, probe.top, probe.left + 1, probe.top + 1};
  for (size_t i = 0; i < list.size(); ++i) {
    LONG a = Overlap(list[i].rcMonitor, probe);
    if (a > bestArea) {
      bestArea = a;
      best = i;
    }
  }
  return best < list.size() ? MonitorHandle(best) : Fallback(list, probe, flags);
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  RECT r{pt.x, pt.y, pt.x + 1, pt.y + 1};
  return MonitorFromRect(&r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  // For an unknown window, DEFAULTTONULL gives null; any other flag gives the monitor containing
  // (0,0), or the primary one.
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (IsIconic(hwnd)) {
    std::lock_guard<std::mutex> lock(g_lock);
    // A minimized window is placed by its normal rect.
    if (Window* w = FindLocked(hwnd)) r = w->normal;
  }
  return MonitorFromRect(&r, flags);
}

BOOL EnumDisplayMonitors(HDC hdc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  auto list = Monitors();
  for (size_t i = 0; i < list.size(); ++i) {
    RECT r = list[i].rcMonitor;
    // With a clip, each monitor rect is clipped and monitors outside it are skipped. A FALSE from
    // proc stops the walk, but the call still returns TRUE.
    if (clip && IsEmpty(r = Intersect(r, *clip))) continue;
    if (!proc(MonitorHandle(i), hdc, &r, data)) break;
  }
  return TRUE;
}

int GetDeviceCaps(HDC, int index) {
  if (index != LOGPIXELSX && index != LOGPIXELSY) return 0;
  IWin32Driver* d = Driver();
  // Both axes report the driver's DPI, or 96 without a driver or when it reports zero or less.
  int dpi = d ? d->GetScreenDpi() : 96;
  return dpi > 0 ? dpi : 96;
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  auto list = Monitors();
  // Turns the handle back into a one-based index; 0 or anything past the list fails.
  size_t i = reinterpret_cast<uintptr_t>(monitor);
  if (!info || i == 0 || i > list.size()) return FALSE;
  info->rcMonitor = list[i - 1].rcMonitor;
  info->rcWork = list[i - 1].rcWork;
  info->dwFlags = list[i - 1].primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int GetSystemMetrics(int index) {
  auto list = Monitors();
  // The primary is the flagged monitor, else the first. all is the union of every monitor rect.
  // Example: {0,0,1920,1080} with {-1280,0,0,1024} gives all {-1280,0,1920,1080}, so
  // SM_XVIRTUALSCREEN is -1280 and SM_CXVIRTUALSCREEN is 3200.
  const Win32Monitor* primary = &list.front();
  RECT all{};
  for (auto& m : list) {
    if (m.primary) primary = &m;
    all = Union(all, m.rcMonitor);
  }
  switch (index) {
    case SM_CXSCREEN: return Width(primary->rcMonitor);
    case SM_CYSCREEN: return Height(primary->rcMonitor);
    case SM_CXFULLSCREEN: return Width(primary->rcWork);
    case SM_CYFULLSCREEN: return Height(primary->rcWork);
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return Width(all);
    case SM_CYVIRTUALSCREEN: return Height(all);
    case SM_CMONITORS: return (int)list.size();
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
  }
  return 0;
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID pvParam, UINT) {
  // Only SPI_GETWORKAREA is answered: the primary monitor's work area, or the first monitor's when
  // none is marked.
  if (action != SPI_GETWORKAREA || !pvParam) return FALSE;
  for (auto& m : Monitors())
    if (m.primary) {
      *static_cast<RECT*>(pvParam) = m.rcWork;
      return TRUE;
    }
  *static_cast<RECT*>(pvParam) = Monitors().front().rcWork;
  return TRUE;
}
