/*
 * Implements the window tree. Each SWindow takes a handle from a file-level counter and is
 * recorded in a handle map, so a lookup by handle returns null once the window is destroyed. A
 * parent holds one reference on each child, taken on insert and dropped by DestroyChild or the
 * destructor, and passes its container down to the whole subtree. Focus, capture, timers and
 * cursor all go through that container by handle. Visual state lives in state_ bit flags changed
 * through ModifyState. Messages enter through SSendMessage, which keeps the window alive while
 * ProcessSwndMessage dispatches to the On* handlers. Events reach the window's own subscribers
 * first and then bubble to the container.
 */
#include "soui/SWnd.h"

#include <algorithm>
#include <map>

namespace SOUI {
namespace {

// Live windows by handle, so that focus, capture and hover never point at a
// window that is gone.
std::map<SWND, SWindow*>& Registry() {
  // A function-local static, so the map exists before the first window registers, whatever order
  // static objects are built in.
  static std::map<SWND, SWindow*> windows;
  return windows;
}
// Starts at 1, so 0 is never a live handle; the container calls use 0 for no window, as in
// OnSetSwndFocus(0).
SWND g_nextSwnd = 1;

}  // namespace

SWindow::SWindow() : swnd_(g_nextSwnd++) { Registry()[swnd_] = this; }

SWindow::~SWindow() {
  for (SWindow* child : children_) {
    // Each child's parent pointer is cleared before this parent's reference is dropped, so a child
    // kept alive elsewhere does not point at the freed parent.
    child->parent_ = nullptr;
    child->Release();
  }
  if (font_) font_->Release();
  Registry().erase(swnd_);
}

SWindow* SWindow::GetWindowFromSwnd(SWND swnd) {
  auto it = Registry().find(swnd);
  return it == Registry().end() ? nullptr : it->second;
}

void SWindow::SetWindowText(LPCWSTR text) {
  text_ = text ? text : L"";
  // Only wrap-content sizes depend on the text, so only they request a relayout.
  if (layout_.width == SIZE_WRAP_CONTENT || layout_.height == SIZE_WRAP_CONTENT) RequestRelayout();
  Invalidate();
}

DWORD SWindow::ModifyState(DWORD add, DWORD remove, BOOL update) {
  DWORD old = state_;
  // The remove mask is applied before the add mask, so a bit present in both ends up set.
  state_ = (state_ & ~remove) | add;
  if (update && old != state_) Invalidate();
  return old;
}

int SWindow::GetSkinState() const {
  // Disabled outranks everything else and is inherited from any disabled ancestor. PushDown
  // outranks Hover.
  if (IsDisabled(TRUE)) return WndState_Disable;
  if (state_ & WndState_PushDown) return WndState_PushDown;
  if (state_ & WndState_Hover) return WndState_Hover;
  return WndState_Normal;
}

BOOL SWindow::IsVisible(BOOL checkParent) const {
  if (state_ & WndState_Invisible) return FALSE;
  return !checkParent || !parent_ || parent_->IsVisible(TRUE);
}

void SWindow::SetVisible(BOOL visible, BOOL update) {
  // Returns when the requested visibility already matches the Invisible bit. The bit itself is
  // changed by OnShowWindow when it receives WM_SHOWWINDOW with status 0.
  if (!!visible == !(state_ & WndState_Invisible)) return;
  if (!visible) Invalidate();  // the area it leaves
  SSendMessage(WM_SHOWWINDOW, visible);
  RequestRelayout();
  // Showing always repaints the new area; hiding repaints again only when update is set.
  if (update || visible) Invalidate();
}

BOOL SWindow::IsDisabled(BOOL checkParent) const {
  if (state_ & WndState_Disabled) return TRUE;
  return checkParent && parent_ && parent_->IsDisabled(TRUE);
}

void SWindow::EnableWindow(BOOL enable, BOOL update) {
  ModifyState(enable ? 0 : WndState_Disabled, enable ? WndState_Disabled : 0, TRUE);
  // A window being disabled gives up mouse capture if it holds it.
  if (!enable && container_) {
    if (container_->GetCapture() == swnd_) container_->OnReleaseSwndCapture();
  }
}

void SWindow::SetCheck(BOOL check) { ModifyState(check ? WndState_Check : 0, check ? 0 : WndState_Check, TRUE); }

SWindow* SWindow::GetRoot() {
  SWindow* w = this;
  while (w->parent_) w = w->parent_;
  return w;
}

SWindow* SWindow::GetWindow(int code) const {
  switch (code) {
    case GSW_FIRSTCHILD: return children_.empty() ? nullptr : children_.front();
    case GSW_LASTCHILD: return children_.empty() ? nullptr : children_.back();
    case GSW_PARENT:
    case GSW_OWNER: return parent_;
    case GSW_PREVSIBLING:
    case GSW_NEXTSIBLING: {
      if (!parent_) return nullptr;
      auto& sib = parent_->children_;
      auto it = std::find(sib.begin(), sib.end(), this);
      if (code == GSW_PREVSIBLING) return it == sib.begin() ? nullptr : *(it - 1);
      return (it == sib.end() || it + 1 == sib.end()) ? nullptr : *(it + 1);
    }
    default: return nullptr;
  }
}

void SWindow::InsertChild(SWindow* child, SWindow* after) {
  // A window that already has a parent is refused; it must be removed first.
  if (!child || child->parent_) return;
  // The parent's reference, dropped by DestroyChild or by this window's destructor.
  child->AddRef();
  child->parent_ = this;
  if (after == ICWND_FIRST) {
    children_.insert(children_.begin(), child);
  } else {
    auto it = std::find(children_.begin(), children_.end(), after);
    // An after window that is not among the children appends at the end, the same as ICWND_LAST.
    children_.insert(after == ICWND_LAST || it == children_.end() ? children_.end() : it + 1, child);
  }
  child->SetContainer(container_);
  layoutDirty_ = true;
  if (container_) container_->OnRelayoutRequested();
}

BOOL SWindow::RemoveChild(SWindow* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return FALSE;
  // Invalidated while still attached, so its old area is repainted through the container.
  child->Invalidate();
  // The parent's reference is not released here. The caller takes it over, and DestroyChild drops
  // it.
  children_.erase(it);
  child->parent_ = nullptr;
  child->SetContainer(nullptr);
  layoutDirty_ = true;
  if (container_) container_->OnRelayoutRequested();
  return TRUE;
}

BOOL SWindow::DestroyChild(SWindow* child) {
  if (!child || child->parent_ != this) return FALSE;
  // WM_DESTROY is sent while the child is still attached, so its OnDestroy can destroy its own
  // children and clear capture and focus through the container.
  child->SSendMessage(WM_DESTROY);
  if (!RemoveChild(child)) return FALSE;
  child->Release();
  return TRUE;
}

// Each DestroyChild removes the last entry, so the loop ends when the list is empty.
void SWindow::DestroyAllChildren() {
  while (!children_.empty()) DestroyChild(children_.back());
}

// A window without a parent cannot be destroyed this way and returns FALSE.
BOOL SWindow::DestroyWindow() { return parent_ ? parent_->DestroyChild(this) : FALSE; }

SWindow* SWindow::FindChildIf(bool (*match)(SWindow*, const void*), const void* key, int depth) {
  // depth counts levels: 1 searches direct children only, a negative value is unlimited, and 0
  // finds nothing. All direct children are tested before any grandchild, so a shallower match
  // wins.
  if (depth == 0) return nullptr;
  for (SWindow* child : children_)
    if (match(child, key)) return child;
  for (SWindow* child : children_)
    if (SWindow* found = child->FindChildIf(match, key, depth < 0 ? -1 : depth - 1)) return found;
  return nullptr;
}

SWindow* SWindow::FindChildByName(LPCWSTR name, int depth) {
  // An empty name returns null, so unnamed windows never match.
  if (!name || !*name) return nullptr;
  return FindChildIf([](SWindow* w, const void* k) { return w->name_ == static_cast<LPCWSTR>(k); }, name, depth);
}

SWindow* SWindow::FindChildByID(int id, int depth) {
  return FindChildIf([](SWindow* w, const void* k) { return w->id_ == *static_cast<const int*>(k); }, &id, depth);
}

LRESULT SWindow::SSendMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  LRESULT result = 0;
  AddRef();  // a handler may destroy the window
  // Saved and restored around the dispatch, so a nested send from inside a handler does not change
  // the outer message's flag.
  BOOL saved = msgHandled_;
  BOOL h = ProcessSwndMessage(msg, wParam, lParam, result);
  msgHandled_ = saved;
  if (handled) *handled = h;
  Release();
  return result;
}

BOOL SWindow::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The point is unpacked for every message, but only the mouse and cursor cases use it.
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  result = 0;
  switch (msg) {
    case WM_CREATE: result = OnCreate(reinterpret_cast<LPVOID>(lParam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    case WM_PAINT: OnPaint(reinterpret_cast<IRenderTarget*>(wParam)); return TRUE;
    case WM_ERASEBKGND: result = OnEraseBkgnd(reinterpret_cast<IRenderTarget*>(wParam)); return TRUE;
    case WM_NCPAINT: OnNcPaint(reinterpret_cast<IRenderTarget*>(wParam)); return TRUE;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_MOUSEHOVER: OnMouseHover(wParam, pt); return TRUE;
    case WM_MOUSELEAVE: OnMouseLeave(); return TRUE;
    case WM_SETCURSOR: result = OnSetCursor(pt); return TRUE;
    case WM_SETFOCUS: OnSetFocus(static_cast<SWND>(wParam)); return TRUE;
    case WM_KILLFOCUS: OnKillFocus(static_cast<SWND>(wParam)); return TRUE;
    // Width is in the low word and height in the high word, matching the MAKELPARAM in OnRelayout.
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), SIZE{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return TRUE;
    default: return FALSE;
  }
}

// A nonzero return makes InitFromXml fail before any children are made.
int SWindow::OnCreate(LPVOID) { return 0; }

void SWindow::OnDestroy() {
  // Children are destroyed first. Capture and focus held by this window are then cleared.
  DestroyAllChildren();
  if (container_) {
    if (container_->GetCapture() == swnd_) container_->OnReleaseSwndCapture();
    if (container_->GetFocus() == swnd_) container_->OnSetSwndFocus(0);
  }
}

void SWindow::OnShowWindow(BOOL show, UINT status) {
  // status 0: this window itself; ParentShow: an ancestor (or the host) changed.
  if (status != ParentShow) ModifyState(show ? 0 : WndState_Invisible, show ? WndState_Invisible : 0);
  // Children are told they are shown only when the show flag is set and this window is visible.
  const BOOL shown = show && IsVisible();
  // The list is copied because a child's handler may add or remove windows here while the loop
  // runs.
  std::vector<SWindow*> children = children_;
  for (SWindow* child : children)
    if (child->IsVisible()) child->SSendMessage(WM_SHOWWINDOW, shown, ParentShow);
}

void SWindow::OnLButtonDown(UINT, POINT) {
  if (focusable_) SetFocus();
  // Capture makes the button-up come here even if the pointer has left the window.
  SetCapture();
  ModifyState(WndState_PushDown, 0, TRUE);
}

void SWindow::OnLButtonUp(UINT, POINT pt) {
  // Read before PushDown is cleared below.
  const bool wasDown = state_ & WndState_PushDown;
  ReleaseCapture();
  ModifyState(0, WndState_PushDown, TRUE);
  const RECT rc = GetWindowRect();
  // A click needs both a press that started here and a release inside the window rect; pressing,
  // dragging out and releasing elsewhere gives no click.
  if (wasDown && pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) OnClick();
}

void SWindow::OnMouseHover(WPARAM, POINT) {
  ModifyState(WndState_Hover, 0, TRUE);
  EventSwndMouseHover evt(this);
  FireEvent(evt);
}

void SWindow::OnMouseLeave() {
  ModifyState(0, WndState_Hover, TRUE);
  EventSwndMouseLeave evt(this);
  FireEvent(evt);
}

BOOL SWindow::OnSetCursor(POINT) {
  if (!container_) return FALSE;
  container_->SetCursorName(cursor_.c_str());
  return TRUE;
}

BOOL SWindow::FireEvent(EventArgs& evt) {
  // Keeps the window alive while subscribers run, since one may destroy it.
  AddRef();
  events_.FireEvent(evt);
  // The event bubbles to the container only when no subscriber handled it and the event allows
  // bubbling.
  if (evt.handled == 0 && evt.bubbleUp && container_) container_->OnFireEvent(evt);
  Release();
  return evt.handled != 0;
}

BOOL SWindow::FireCommand() {
  EventCmd evt(this);
  return FireEvent(evt);
}

void SWindow::SetFocus() {
  // A window that is hidden or disabled, directly or through an ancestor, cannot take focus.
  if (container_ && IsVisible(TRUE) && !IsDisabled(TRUE)) container_->OnSetSwndFocus(swnd_);
}

void SWindow::KillFocus() {
  // IsFocused already requires a container before the call goes through it.
  if (IsFocused()) container_->OnSetSwndFocus(0);
}

BOOL SWindow::IsFocused() const { return container_ && container_->GetFocus() == swnd_; }

SWND SWindow::SetCapture() { return container_ ? container_->OnSetSwndCapture(swnd_) : 0; }

BOOL SWindow::ReleaseCapture() {
  // Releases only when this window holds capture, so capture held by another window is left alone.
  return container_ && container_->GetCapture() == swnd_ ? container_->OnReleaseSwndCapture() : FALSE;
}

BOOL SWindow::SetTimer(UINT id, UINT elapseMs) { return container_ ? container_->SetSwndTimer(swnd_, id, elapseMs) : FALSE; }

void SWindow::KillTimer(UINT id) {
  if (container_) container_->KillSwndTimer(swnd_, id);
}

void SWindow::SetContainer(ISwndContainer* container) {
  ISwndContainer* old = container_;
  container_ = container;
  // OnContainerChanged runs only on a real change, but the new container is still pushed to every
  // child.
  if (old != container) OnContainerChanged(old, container);
  for (SWindow* child : children_) child->SetContainer(container);
}

SWindow* SWindow::SwndFromPoint(POINT pt, BOOL includeMsgTransparent) {
  const RECT& rc = rcWindow_;
  // A hidden window hides its whole subtree from hit tests. The right and bottom edges fall
  // outside the rect.
  if (!IsVisible() || pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom) return nullptr;
  // Children are tested last to first, so where siblings overlap the later one in the list wins.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (SWindow* hit = (*it)->SwndFromPoint(pt, includeMsgTransparent)) return hit;
  // A message-transparent window passes the hit through unless asked to include it, but its
  // children can still be hit.
  if (msgTransparent_ && !includeMsgTransparent) return nullptr;
  return this;
}

}  // namespace SOUI
