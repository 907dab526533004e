// Mouse input on its way to a window: hit-testing into client and non-client
// messages, and hover and leave tracking.
#include <algorithm>
#include <cstdlib>

#include "window_internal.h"

namespace win32_internal {
namespace {

constexpr UINT kDefaultHoverMs = 400;
constexpr LONG kHoverSlack = 2;  // pixels either way the pointer may drift while resting

bool TracksFor(HWND tracked, HWND target) { return tracked == target || IsDescendantLocked(tracked, target); }

void ArmHoverLocked(const std::shared_ptr<Queue>& q, POINT screen) {
  q->hoverAnchor = screen;
  q->hoverDue = Clock::now() + std::chrono::milliseconds(q->hoverMs);
}

}  // namespace

void TrackHoverLocked(const std::shared_ptr<Queue>& q, HWND target, POINT screen, WPARAM keys) {
  q->mouseKeys = keys;
  if (!q->hovering) return;
  if (!target || !TracksFor(q->hovering, target)) {
    q->hovering = nullptr;  // the pointer went elsewhere
    return;
  }
  if (std::abs(screen.x - q->hoverAnchor.x) > kHoverSlack || std::abs(screen.y - q->hoverAnchor.y) > kHoverSlack)
    ArmHoverLocked(q, screen);
}

void PostDueHoverLocked(const std::shared_ptr<Queue>& q, int* timeoutMs) {
  if (!q->hovering || !FindLocked(q->hovering)) {
    q->hovering = nullptr;
    return;
  }
  const auto now = Clock::now();
  if (q->hoverDue > now) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(q->hoverDue - now).count() + 1;
    int wait = (int)std::min<long long>(ms, 1 << 30);
    *timeoutMs = *timeoutMs < 0 ? wait : std::min(*timeoutMs, wait);
    return;
  }
  POINT screen;
  GetCursorPosLocked(&screen);
  POINT origin = ScreenOriginLocked(q->hovering);
  PostLocked(q, MSG{q->hovering, WM_MOUSEHOVER, q->mouseKeys, MAKELPARAM(screen.x - origin.x, screen.y - origin.y),
                    TickNow(), screen, 0});
  q->hovering = nullptr;  // once per TrackMouseEvent, as on Windows
}

void HitTestMouseInput(MSG* msg) {
  msg->lPrivate &= ~kUntestedMouseInput;
  const POINT screen = msg->pt;
  const LRESULT hit = CallProc(msg->hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  CallProc(msg->hwnd, WM_SETCURSOR, (WPARAM)msg->hwnd, MAKELPARAM(hit, msg->message));
  if (hit == HTCLIENT) return;
  // Outside the client area (a resize edge, a caption, a see-through border):
  // the non-client twin of the message, with the hit and the screen point.
  msg->message = msg->message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
  msg->wParam = (WPARAM)hit;
  msg->lParam = MAKELPARAM(screen.x, screen.y);
}

}  // namespace win32_internal

using namespace win32_internal;

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme) return FALSE;
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> lock(g_lock);
  if (tme->dwFlags & TME_CANCEL) {
    if ((tme->dwFlags & TME_LEAVE) && q->tracking == tme->hwndTrack) q->tracking = nullptr;
    if ((tme->dwFlags & TME_HOVER) && q->hovering == tme->hwndTrack) q->hovering = nullptr;
    return TRUE;
  }
  Window* w = FindLocked(tme->hwndTrack);
  if (!w || w->queue != q) return FALSE;
  if (tme->dwFlags & TME_LEAVE) q->tracking = tme->hwndTrack;
  if (tme->dwFlags & TME_HOVER) {
    q->hovering = tme->hwndTrack;
    q->hoverMs = tme->dwHoverTime == HOVER_DEFAULT ? kDefaultHoverMs : tme->dwHoverTime;
    POINT screen;
    GetCursorPosLocked(&screen);
    ArmHoverLocked(q, screen);
  }
  q->Wake();  // a waiting loop picks up the new deadline
  return TRUE;
}
