/*
 * Routes frame input and painting to a root window tree. Mouse moves update a hover chain and go
 * to the capturing window or the one under the pointer; button and wheel messages take the same
 * target, and the wheel bubbles to parents; keys go to the focused window. Windows are kept as
 * SWND handles and looked up again on each use. Redraw requests grow one dirty rectangle, and
 * timeline handlers are called once per frame.
 */
#include "soui/SwndContainerImpl.h"

#include <algorithm>

#include "soui/SApp.h"

namespace SOUI {
namespace {

bool IsMouseButton(UINT msg) { return msg >= WM_LBUTTONDOWN && msg <= WM_MOUSEHWHEEL; }

SWindow* Live(SWND swnd) { return swnd ? SWindow::GetWindowFromSwnd(swnd) : nullptr; }

// The windows hovered with the pointer over hit, innermost first: hit and the
// ancestors that judge hover by their whole rectangle ("trackMouseEvent").
std::vector<SWND> HoverChain(SWindow* hit) {
  std::vector<SWND> chain;
  if (!hit) return chain;
  chain.push_back(hit->GetSwnd());
  for (SWindow* p = hit->GetParent(); p; p = p->GetParent())
    if (p->IsTrackMouseEvent()) chain.push_back(p->GetSwnd());
  return chain;
}

bool IsWheel(UINT msg) { return msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL; }

}  // namespace

SwndContainerImpl::~SwndContainerImpl() {
  if (root_) {
    root_->SetContainer(nullptr);
    root_->Release();
  }
}

void SwndContainerImpl::SetRoot(SWindow* root) {
  // The new root is referenced before the old one is released, so passing the current root again
  // does not free it.
  if (root) root->AddRef();
  if (root_) {
    root_->SetContainer(nullptr);
    root_->Release();
  }
  root_ = root;
  if (root_) root_->SetContainer(this);
}

void SwndContainerImpl::SetHover(SWND swnd, std::vector<SWND> chain, LPARAM lParam) {
  // Nothing is sent when both the hovered window and the chain are unchanged.
  if (swnd == hover_ && chain == hovered_) return;
  hover_ = swnd;
  std::vector<SWND> old = std::move(hovered_);
  hovered_ = chain;
  auto in = [](const std::vector<SWND>& set, SWND w) { return std::find(set.begin(), set.end(), w) != set.end(); };
  // Leave goes innermost first to windows no longer in the chain; hover then goes outermost first
  // to new ones, skipping disabled windows, though these stay recorded. Old {button, panel} and
  // new {panel} send only one leave, to button.
  for (SWND w : old)
    if (!in(chain, w))
      if (SWindow* wnd = Live(w)) wnd->SSendMessage(WM_MOUSELEAVE);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (!in(old, *it))
      if (SWindow* wnd = Live(*it); wnd && !wnd->IsDisabled(TRUE)) wnd->SSendMessage(WM_MOUSEHOVER, 0, lParam);
}

LRESULT SwndContainerImpl::DoFrameEvent(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* taken) {
  if (taken) *taken = FALSE;
  if (!root_) return 0;
  // The root is held so that a handler which replaces it cannot free it mid-dispatch.
  root_->AddRef();
  SWindow* root = root_;
  LRESULT result = 0;
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (msg == WM_MOUSEMOVE) {
    SWindow* hit = root->SwndFromPoint(pt);
    SWindow* cap = Live(capture_);
    // A capture takes every move, wherever the pointer is; hover is still judged from the hit
    // window.
    SWindow* target = cap ? cap : hit;
    std::vector<SWND> chain = HoverChain(hit);
    SWND hover = hit ? hit->GetSwnd() : 0;
    // While a window holds the mouse it is hovered only when the pointer is over it.
    if (cap) {
      // The capture counts as over when it is the hit window or a tracking ancestor of it.
      const bool over = std::find(chain.begin(), chain.end(), capture_) != chain.end();
      hover = over ? capture_ : 0;
      chain.assign(over ? 1 : 0, capture_);
    }
    SetHover(hover, std::move(chain), lParam);
    if (target && !target->IsDisabled(TRUE)) {
      target->SSendMessage(WM_SETCURSOR, 0, lParam);
      result = target->SSendMessage(WM_MOUSEMOVE, wParam, lParam);
    }
  } else if (msg == WM_MOUSELEAVE) {
    SetHover(0, {}, lParam);
  } else if (IsMouseButton(msg)) {
    SWindow* cap = Live(capture_);
    SWindow* target = cap ? cap : root->SwndFromPoint(pt);
    if (target && !target->IsDisabled(TRUE)) {
      target->AddRef();
      BOOL handled = FALSE;
      result = target->SSendMessage(msg, wParam, lParam, &handled);
      // A window without double-click handling sees a second press.
      if (!handled && msg == WM_LBUTTONDBLCLK) result = target->SSendMessage(WM_LBUTTONDOWN, wParam, lParam);
      // A wheel the window does not take scrolls the nearest parent that does.
      if (!handled && IsWheel(msg) && !cap)
        for (SWindow* p = target->GetParent(); p && !handled; p = p->GetParent())
          result = p->SSendMessage(msg, wParam, lParam, &handled);
      // taken reflects the window's own handling; a double-click turned into a press still reports
      // FALSE.
      if (taken) *taken = handled;
      target->Release();
    }
  } else if ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || msg == WM_IME_CHAR || msg == WM_IME_STARTCOMPOSITION) {
    // Keys leave taken FALSE even when the focused window handles them.
    if (SWindow* f = Live(focus_)) result = f->SSendMessage(msg, wParam, lParam);
  }
  root->Release();
  return result;
}

void SwndContainerImpl::UpdateLayout() {
  if (!root_) return;
  // Cleared before the root lays out, not after, so a flag raised again during layout is kept.
  relayout_ = false;
  root_->UpdateLayout();
}

void SwndContainerImpl::RedrawRegion(IRenderTarget* rt, const RECT& rc) {
  if (!root_ || !rt) return;
  // Layout runs first so that painting uses current rectangles.
  UpdateLayout();
  root_->PaintTree(rt, rc);
}

void SwndContainerImpl::OnNextFrame() {
  std::vector<ITimelineHandler*> handlers = timeline_;
  for (ITimelineHandler* h : handlers)
    if (std::find(timeline_.begin(), timeline_.end(), h) != timeline_.end()) h->OnNextFrame();
}

void SwndContainerImpl::OnSwndTimer(SWND swnd, UINT id) {
  if (SWindow* w = Live(swnd)) w->SSendMessage(WM_TIMER, id);
}

void SwndContainerImpl::OnSetSwndFocus(SWND swnd) {
  if (swnd == focus_) return;
  SWND old = focus_;
  // Focus is stored before the messages go out: kill-focus carries the new window, set-focus the
  // old one.
  focus_ = swnd;
  if (SWindow* w = Live(old)) w->SSendMessage(WM_KILLFOCUS, swnd);
  if (SWindow* w = Live(swnd)) w->SSendMessage(WM_SETFOCUS, old);
}

SWND SwndContainerImpl::OnSetSwndCapture(SWND swnd) {
  SWND old = capture_;
  capture_ = swnd;
  // Only the change from no capture notifies; moving capture from one window to another does not.
  if (!old) OnCaptureChanged(true);
  return old;
}

BOOL SwndContainerImpl::OnReleaseSwndCapture() {
  if (!capture_) return FALSE;
  capture_ = 0;
  OnCaptureChanged(false);
  return TRUE;
}

void SwndContainerImpl::OnRedraw(const RECT& rc) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  if (!HasDirty()) {
    dirty_ = rc;
  } else {
    // Grows the bounding box: {0,0,10,10} then {20,5,30,15} gives {0,0,30,15}. OnDirty still gets
    // only the new rectangle.
    dirty_.left = std::min(dirty_.left, rc.left);
    dirty_.top = std::min(dirty_.top, rc.top);
    dirty_.right = std::max(dirty_.right, rc.right);
    dirty_.bottom = std::max(dirty_.bottom, rc.bottom);
  }
  OnDirty(rc);
}

BOOL SwndContainerImpl::RegisterTimelineHandler(ITimelineHandler* handler) {
  // Null and duplicate handlers are refused.
  if (!handler || std::find(timeline_.begin(), timeline_.end(), handler) != timeline_.end()) return FALSE;
  timeline_.push_back(handler);
  return TRUE;
}

BOOL SwndContainerImpl::UnregisterTimelineHandler(ITimelineHandler* handler) {
  auto it = std::find(timeline_.begin(), timeline_.end(), handler);
  if (it == timeline_.end()) return FALSE;
  timeline_.erase(it);
  return TRUE;
}

HRESULT RenderWindowToPng(SwndContainerImpl& container, const char* path) {
  SWindow* root = container.GetRoot();
  SApplication* app = SApplication::getSingletonPtr();
  if (!root || !app || !app->GetRenderFactory()) return E_FAIL;
  container.UpdateLayout();
  const RECT rc = root->GetWindowRect();
  IRenderTarget* rt = nullptr;
  if (!app->GetRenderFactory()->CreateRenderTarget(&rt, rc.right - rc.left, rc.bottom - rc.top)) return E_FAIL;
  // The target is sized to the root, and its origin is shifted so the root's corner lands at 0,0:
  // root {10,20,110,70} gives a 100x50 target with origin (-10,-20).
  rt->SetViewportOrg(POINT{-rc.left, -rc.top});
  container.RedrawRegion(rt, rc);
  HRESULT hr = rt->SaveToPng(path);
  rt->Release();
  return hr;
}

}  // namespace SOUI
