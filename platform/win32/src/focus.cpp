// Activation, the foreground window, keyboard focus and mouse capture.
#include "window_internal.h"

namespace win32_internal {
namespace {

// The foreground window is shared by all queues, while active, focus and capture are kept per
// queue. It is read and written under g_lock.
HWND g_foreground = nullptr;

}  // namespace

// The caller holds g_lock. Clears every per-queue and global reference to the window, including
// the pointer-top record.
void ForgetWindowLocked(Window* w) {
  auto& q = *w->queue;
  if (q.focus == w->hwnd) q.focus = nullptr;
  if (q.active == w->hwnd) q.active = nullptr;
  if (q.capture == w->hwnd) q.capture = nullptr;
  if (q.tracking == w->hwnd) q.tracking = nullptr;
  if (q.hovering == w->hwnd) q.hovering = nullptr;
  if (g_foreground == w->hwnd) g_foreground = nullptr;
  ForgetPointerTopLocked(w->hwnd);
}

// Only windows of the calling thread's queue can be activated, and a child is promoted to its
// top-level window. State changes under the lock; WM_ACTIVATE then goes to the old window and then
// the new one outside it, so handlers may call back in. Passing fromDriver as true skips
// d->Activate.
HWND SetActiveInternal(HWND hwnd, bool fromDriver) {
  auto me = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (hwnd) {
      Window* w = FindLocked(hwnd);
      if (!w || w->queue != me) return nullptr;
      hwnd = TopLevelLocked(hwnd);
    }
    old = me->active;
    // Re-activating the active window only refreshes the foreground.
    if (old == hwnd) {
      if (hwnd) g_foreground = hwnd;
      return old;
    }
    me->active = hwnd;
    if (hwnd) {
      g_foreground = hwnd;
      HWND root = hwnd;
      // Walks the owners up to the root and records this window as the root's last active popup,
      // or clears the record when the root itself is activated.
      for (Window* o = FindLocked(hwnd); o && o->owner; o = FindLocked(o->owner)) root = o->owner;
      if (Window* r = FindLocked(root)) r->lastActivePopup = root == hwnd ? nullptr : hwnd;
    }
    else if (g_foreground == old) g_foreground = nullptr;
  }
  if (old) {
    SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)hwnd);
    HWND focus = GetFocus();
    // Deactivating with no successor also drops keyboard focus.
    if (focus && !hwnd) SetFocus(nullptr);
  }
  if (hwnd) {
    if (!fromDriver)
      if (IWin32Driver* d = NativeDriver(hwnd)) d->Activate(hwnd);
    SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, (LPARAM)old);
  }
  return old;
}

}  // namespace win32_internal

using namespace win32_internal;

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd) || hwnd == kDesktop) return FALSE;
  BOOL fromOwner;
  // If CalledOnOwner takes the call, its result is returned as is; otherwise activation runs here.
  if (CalledOnOwner(hwnd, [&] { return SetForegroundWindow(hwnd); }, &fromOwner)) return fromOwner;
  SetActiveInternal(hwnd, false);
  return TRUE;
}

HWND GetForegroundWindow() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_foreground;
}

HWND SetActiveWindow(HWND hwnd) { return SetActiveInternal(hwnd, false); }

HWND GetActiveWindow() {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(g_lock);
  return q->active;
}

HWND GetLastActivePopup(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  // A candidate counts when it is visible, enabled, not being destroyed, and owned by hwnd
  // directly or through its owner chain.
  auto shownOver = [hwnd](Window* p) {
    if (!p || p->destroying || !(p->style & WS_VISIBLE) || (p->style & WS_DISABLED)) return false;
    for (Window* o = p; o && o->owner; o = FindLocked(o->owner))
      if (o->owner == hwnd) return true;
    return false;
  };
  HWND root = hwnd;
  for (Window* o = w; o && o->owner; o = FindLocked(o->owner)) root = o->owner;
  Window* r = FindLocked(root);
  // The root's remembered popup wins while it is still shown over hwnd.
  if (Window* last = r ? FindLocked(r->lastActivePopup) : nullptr; shownOver(last)) return last->hwnd;
  if (!(w->style & WS_DISABLED)) return hwnd;
  // Something modal holds the window. Handles only grow: of the windows still
  // up over it, the newest is the innermost dialog.
  std::vector<HWND> tops;
  ListTopLevelsLocked(tops);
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
      // Focus stays within the calling thread's queue and never goes to a disabled window.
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
    // Activation sent messages, so the window may have been destroyed meanwhile.
    if (hwnd && !FindLocked(hwnd)) return nullptr;
    old = q->focus;
    if (old == hwnd) return old;
    q->focus = hwnd;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
  // WM_SETFOCUS is sent only if no WM_KILLFOCUS handler moved the focus elsewhere.
  if (hwnd && GetFocus() == hwnd) SendMessageW(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
  return old;
}

HWND GetFocus() {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(g_lock);
  return q->focus;
}

// Capture is stored per queue, and then the native driver is asked to capture on the top-level
// window.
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
  // The previous holder is told only when capture actually moves to another window.
  if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (IWin32Driver* d = NativeDriver(top)) d->SetCapture(top, true);
  return old;
}

BOOL ReleaseCapture() {
  auto q = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    old = q->capture;
    q->capture = nullptr;
  }
  // Releasing with no capture still reports success.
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
