/*
 * Shows an adapter's rows as a list or as tiles by keeping one item panel per visible row, each
 * panel a small window tree with a container of its own. SItemViewBase asks the adapter for each
 * visible row's state and view type, then keeps or recycles panels through per-type bins. It lets
 * the adapter fill each panel and then places it, while SListView and STileView supply the
 * geometry through a locator. Mouse messages go to the panel under the cursor or to the one
 * holding capture, and arrow and page keys move the selection. Adapter calls and event handlers
 * may swap the data or destroy the view mid-call, so the view holds a reference to itself,
 * snapshots resets_, and stops when Stands(resets) reports a change after each outside call.
 */
#include "soui/controls/SListView.h"

#include <algorithm>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"

namespace SOUI {
using namespace ctl;

namespace {
// The view owns only these two bits on each panel: hover mirrors hover_ and check mirrors sel_.
// ModifyState calls here add or clear just these, so other panel states are left alone.
constexpr DWORD kItemStateBits = static_cast<DWORD>(WndState_Hover) | static_cast<DWORD>(WndState_Check);
}

// ---------------------------------------------------------------- item panel

// The panel's own container: focus, capture and hover inside the panel stay
// here; everything that needs the real host goes to the view's container.
class SItemPanel::Host : public SwndContainerImpl {
 public:
  // A raw back-pointer: the panel owns this Host and deletes it in its destructor, so the pointer
  // lives exactly as long as the host.
  explicit Host(SItemPanel* panel) : panel_(panel) {}
  // Resolves through owner_ on every call. Once Destroy clears owner_, each forwarding method
  // below falls back to its default: null, FALSE, nothing, or a scale of 100.
  SWindow* View() const { return panel_->owner_ ? panel_->owner_->GetItemHostWindow() : nullptr; }
  ISwndContainer* Outer() const {
    SWindow* v = View();
    return v ? v->GetContainer() : nullptr;
  }
  HWND GetHostHwnd() override { return Outer() ? Outer()->GetHostHwnd() : nullptr; }
  BOOL OnFireEvent(EventArgs& evt) override { return Outer() ? Outer()->OnFireEvent(evt) : FALSE; }
  // The focus is recorded inside the panel first. The view then takes the real focus, so
  // keystrokes reach the view and are passed back to the selected row's panel.
  void OnSetSwndFocus(SWND swnd) override {
    SwndContainerImpl::OnSetSwndFocus(swnd);
    if (swnd && View()) View()->SetFocus();
  }
  // After the inner capture is set, the view is told. It takes host capture and sends later mouse
  // messages to this panel, even when the cursor leaves the row.
  SWND OnSetSwndCapture(SWND swnd) override {
    SWND old = SwndContainerImpl::OnSetSwndCapture(swnd);
    if (panel_->owner_) panel_->owner_->OnItemSetCapture(panel_, TRUE);
    return old;
  }
  BOOL OnReleaseSwndCapture() override {
    BOOL r = SwndContainerImpl::OnReleaseSwndCapture();
    if (panel_->owner_) panel_->owner_->OnItemSetCapture(panel_, FALSE);
    return r;
  }
  // Dirty rects are clipped to the view's client rect, so a row partly scrolled out invalidates
  // only its visible part. For example, top -10 and bottom 20 against a client top of 0 gives
  // 0..20, and an empty overlap invalidates nothing.
  void OnRedraw(const RECT& rc) override {
    SWindow* v = View();
    if (!v) return;
    const RECT client = v->GetClientRect();
    const RECT r{std::max(rc.left, client.left), std::max(rc.top, client.top), std::min(rc.right, client.right),
                 std::min(rc.bottom, client.bottom)};
    if (r.right > r.left && r.bottom > r.top) v->InvalidateRect(r);
  }
  // Timers live in the outer container, keyed by the inner window's handle, so they fire for that
  // window even though the panel has no host of its own.
  BOOL SetSwndTimer(SWND swnd, UINT id, UINT ms) override { return Outer() ? Outer()->SetSwndTimer(swnd, id, ms) : FALSE; }
  void KillSwndTimer(SWND swnd, UINT id) override {
    if (Outer()) Outer()->KillSwndTimer(swnd, id);
  }
  BOOL RegisterTimelineHandler(ITimelineHandler* h) override { return Outer() ? Outer()->RegisterTimelineHandler(h) : FALSE; }
  BOOL UnregisterTimelineHandler(ITimelineHandler* h) override {
    return Outer() ? Outer()->UnregisterTimelineHandler(h) : FALSE;
  }
  void SetCursorName(LPCWSTR name) override {
    if (Outer()) Outer()->SetCursorName(name);
  }
  int GetScale() const override { return Outer() ? Outer()->GetScale() : 100; }
  // Layout is only marked here and the view repaints; the panel lays itself out when it is next
  // drawn or placed.
  void OnRelayoutRequested() override {
    SwndContainerImpl::OnRelayoutRequested();
    if (panel_->owner_) panel_->owner_->OnItemRequestRelayout(panel_);
  }

 private:
  SItemPanel* panel_;
};

// The template node is not read here. The adapter's getView fills the panel, and the reference
// from new is released in Destroy.
SItemPanel* SItemPanel::Create(IItemContainer* owner, pugi::xml_node) {
  auto* panel = new SItemPanel();
  panel->owner_ = owner;
  panel->host_ = new Host(panel);
  panel->host_->SetRoot(panel);
  return panel;
}

// Order matters here. WM_DESTROY goes out while the host still has its root, then owner_ is
// cleared so host callbacks stop reaching the view. After that the root is detached and the
// creation reference is dropped.
void SItemPanel::Destroy() {
  SSendMessage(WM_DESTROY);
  owner_ = nullptr;
  host_->SetRoot(nullptr);
  Release();
}

SItemPanel::~SItemPanel() { delete host_; }

// The three colour attributes share one parse path through a pointer to the matching member. A
// value ResolveColor rejects yields E_FAIL, and any other name goes to SWindow.
HRESULT SItemPanel::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  COLORREF* slot = EqualNoCase(name, L"colorNormal")     ? &crNormal_
                   : EqualNoCase(name, L"colorHover")    ? &crHover_
                   : EqualNoCase(name, L"colorSelected") ? &crSelected_
                                                          : nullptr;
  if (slot) return AfterAttribute(name, value, loading, ResolveColor(value, *slot) ? S_OK : E_FAIL);
  return SWindow::SetAttribute(name, value, loading);
}

// The skin state index is 2 when checked, 1 when hovered and 0 otherwise, capped at the skin's
// last state: a checked row with a two-state skin draws state 1. Without a skin the colours fall
// through selected, hover, normal, then colorBkgnd_, and nothing is filled if all are invalid.
BOOL SItemPanel::OnEraseBkgnd(IRenderTarget* rt) {
  const RECT rc = GetClientRect();
  const bool checked = state_ & WndState_Check, hover = state_ & WndState_Hover;
  if (bgSkin_) {
    bgSkin_->Draw(rt, rc, std::min(checked ? 2 : hover ? 1 : 0, bgSkin_->GetStates() - 1));
    return TRUE;
  }
  COLORREF cr = checked && crSelected_ != CR_INVALID ? crSelected_ : hover && crHover_ != CR_INVALID ? crHover_ : crNormal_;
  if (cr == CR_INVALID) cr = colorBkgnd_;
  if (cr != CR_INVALID) rt->FillRectangle(rc, cr);
  return TRUE;
}

// The AddRef/Release pair keeps the panel alive while its windows' handlers or the view's click
// handler recycle or destroy it. A left button-down fires the click event with the row index,
// which the view turns into a selection.
LRESULT SItemPanel::DoFrameEvent(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  AddRef();
  LRESULT r = host_->DoFrameEvent(msg, wParam, lParam, handled);
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN) {
    // The view learns of the press after the panel's windows had it.
    EventItemPanelClick evt(this);
    evt.iItem = index_;
    if (msg == WM_LBUTTONDOWN) FireEvent(evt);
  }
  Release();
  return r;
}

SWND SItemPanel::GetItemHover() const { return host_->GetHover(); }

void SItemPanel::UpdateLayoutNow() { host_->UpdateLayout(); }

// Layout runs first so relayout requests made since the last paint take effect before the tree is
// painted.
void SItemPanel::Draw(IRenderTarget* rt, const RECT& clip) {
  host_->UpdateLayout();
  PaintTree(rt, clip);
}

// ---------------------------------------------------------------- view base

namespace {
// Forwards the adapter's notifications to the view through a raw pointer. The view holds this
// object's one reference and releases it in its destructor, and DetachAdapter unregisters it
// first.
class ViewObserver : public TObjRefImpl<ILvDataSetObserver> {
 public:
  explicit ViewObserver(SItemViewBase* view) : view_(view) {}
  void onChanged() override { view_->onDataSetChanged(); }
  void onInvalidated() override { view_->onDataSetInvalidated(); }
  void OnItemChanged(int position) override { view_->onItemDataChanged(position); }

 private:
  SItemViewBase* view_;
};
}  // namespace

// One bin from the start, so TakePanel's bins_[0] and the type clamp in BuildVisibleItems are
// valid before any adapter sets a type count.
SItemViewBase::SItemViewBase() {
  focusable_ = TRUE;
  observer_ = new ViewObserver(this);
  bins_.resize(1);
}

SItemViewBase::~SItemViewBase() {
  DetachAdapter();
  observer_->Release();
}

// gone_ is set before detaching, so a build still running further up the stack returns at its next
// check instead of touching panels.
void SItemViewBase::OnDestroy() {
  gone_ = true;
  DetachAdapter();
  SPanel::OnDestroy();
}

// The observer is unregistered first. RecycleAll then moves every visible panel into a bin, so one
// loop destroys them all and, by bumping resets_, ends any build in flight. capturePanel_ is
// cleared because it would point at a destroyed panel.
void SItemViewBase::DetachAdapter() {
  if (!adapter_) return;
  adapter_->unregisterDataSetObserver(observer_);
  RecycleAll();
  for (auto& bin : bins_)
    for (SItemPanel* p : bin) p->Destroy();
  bins_.assign(1, {});
  capturePanel_ = nullptr;
  adapter_->Release();
  adapter_ = nullptr;
  sel_ = hover_ = -1;
}

// wantTab and hotTrack return S_FALSE straight away. dividerSize is floored at 0, and the list
// locator only picks it up when it is rebuilt in OnTemplateLoaded.
HRESULT SItemViewBase::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  if (EqualNoCase(name, L"wantTab")) {
    wantTab_ = ParseBool(value);
    return AfterAttribute(name, value, loading, S_FALSE);
  } else if (EqualNoCase(name, L"hotTrack")) {
    hotTrack_ = ParseInt(value);
    return AfterAttribute(name, value, loading, S_FALSE);
  } else if (EqualNoCase(name, L"dividerSkin")) {
    hr = SetSkinByName(dividerSkin_, value, GetScale());
  } else if (EqualNoCase(name, L"dividerSize")) {
    dividerSize_ = std::max(0, ParseInt(value));
  } else {
    return SPanel::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, hr);
}

// Only the first template child is kept. It is copied into an owned document so the node outlives
// the XML, and every panel and adapter call gets template_.first_child(). With no template,
// OnTemplateLoaded still runs with an empty node, so subclasses build a default locator.
BOOL SItemViewBase::CreateChildren(pugi::xml_node node) {
  pugi::xml_node tpl = node.child("template");
  template_.reset();
  if (tpl) template_.append_copy(tpl);
  OnTemplateLoaded(template_.first_child());
  return TRUE;
}

// resets_ is bumped to give this call its own number, and adapter_ is set before any callback so
// re-entrant code sees it. The local SAutoRefPtr keeps the adapter alive through its own
// callbacks. The explicit AddRef is the view's reference, dropped in DetachAdapter. A type count
// of 0 or less still gets one bin.
BOOL SItemViewBase::SetAdapter(ILvAdapter* adapter) {
  if (adapter == adapter_) return TRUE;
  SAutoRefPtr<SWindow> self(this);
  DetachAdapter();
  const unsigned resets = ++resets_;
  adapter_ = adapter;
  sel_ = hover_ = -1;
  if (adapter) {
    SAutoRefPtr<ILvAdapter> data(adapter);
    adapter->AddRef();
    adapter->registerDataSetObserver(observer_);
    // Another adapter set meanwhile (and built), or the view destroyed, ends this one.
    adapter->InitByTemplate(template_.first_child());
    if (!Stands(resets)) return TRUE;
    const int types = adapter->getViewTypeCount();
    if (!Stands(resets)) return TRUE;
    bins_.assign(std::max(1, types), {});
  }
  onDataSetChanged();
  return TRUE;
}

// The extent is updated first because the visible range depends on it. A selection or hover past
// the new count is dropped: with sel_ 7 and a count falling to 5, sel_ becomes -1.
void SItemViewBase::onDataSetChanged() {
  SAutoRefPtr<SWindow> self(this);
  UpdateContentExtent();
  const int count = adapter_ ? adapter_->getCount() : 0;
  if (sel_ >= count) sel_ = -1;
  if (hover_ >= count) hover_ = -1;
  UpdateVisibleItems();
  Invalidate();
}

// Every panel goes back to its bin first, so no panel keeps its old row, and the resets_ bump ends
// any build in progress.
void SItemViewBase::onDataSetInvalidated() {
  RecycleAll();
  onDataSetChanged();
}

// Rows without a panel on screen need no rebuild. Otherwise every visible row is fetched and
// placed again, not only iItem.
void SItemViewBase::onItemDataChanged(int iItem) {
  SAutoRefPtr<SWindow> self(this);
  if (GetItemPanel(iItem)) UpdateVisibleItems();
  Invalidate();
}

DWORD SItemViewBase::ItemState(int iItem) const {
  DWORD state = 0;
  if (iItem == hover_) state |= WndState_Hover;
  if (iItem == sel_) state |= WndState_Check;
  return state;
}

// Takes the most recently recycled panel of the type. Only new panels get the view type and the
// click subscription, which recycled ones keep.
SItemPanel* SItemViewBase::TakePanel(int viewType) {
  auto& bin = bins_[viewType];
  if (!bin.empty()) {
    SItemPanel* p = bin.back();
    bin.pop_back();
    return p;
  }
  SItemPanel* p = SItemPanel::Create(this, template_.first_child());
  p->SetViewType(viewType);
  p->subscribeEvent(EVT_ITEMPANEL_CLICK, Subscriber(&SItemViewBase::OnPanelClick, this));
  return p;
}

// Bumping resets_ makes any build in flight stop. Clearing the view's bits keeps a reused panel
// from showing its previous row's hover or check.
void SItemViewBase::RecycleAll() {
  ++resets_;
  for (const Visible& v : visible_) {
    v.panel->ModifyState(0, kItemStateBits);
    bins_[v.panel->GetViewType()].push_back(v.panel);
  }
  visible_.clear();
}

void SItemViewBase::UpdateVisibleItems() {
  if (inUpdate_) return;
  // The adapter's calls may set another adapter (whose build, asked for
  // meanwhile, is this one's second pass) or destroy the view, which lives
  // to the end of the build. Data that changes under every build is left
  // to the next request.
  SAutoRefPtr<SWindow> self(this);
  inUpdate_ = true;
  // A pass returns false only when a reset cut it short while the view still stands, and then
  // exactly one more pass runs.
  if (!BuildVisibleItems()) BuildVisibleItems();
  inUpdate_ = false;
}

// Four phases: ask every row's state and type, match old panels by row and type, hand out panels
// and states, then fill and place them. Types are clamped to the bins, so 5 with two bins becomes
// 1 and -3 becomes 0. With no adapter, first and last stay 0 and data is never dereferenced.
bool SItemViewBase::BuildVisibleItems() {
  if (gone_) return true;
  const unsigned resets = resets_;
  SAutoRefPtr<ILvAdapter> data(adapter_);
  int first = 0, last = 0;
  if (data) GetVisibleRange(&first, &last);
  // The rows' states and view types are the user's answers: all asked
  // before a panel changes hands.
  std::vector<DWORD> states;
  std::vector<int> types;
  for (int i = first; i < last; ++i) {
    const DWORD state = ItemState(i);
    if (!Stands(resets)) return gone_;
    const int type = data->getItemViewType(i, state);
    if (!Stands(resets)) return gone_;
    states.push_back(state);
    types.push_back(std::clamp(type, 0, static_cast<int>(bins_.size()) - 1));
  }
  // Example: rows 3..5 shown and 4..6 now visible, all one type. Rows 4 and 5 keep their panels,
  // and row 3's panel goes to the bin. Row 6 then pops it, because recycling happens before
  // TakePanel.
  std::vector<Visible> old = std::move(visible_);
  visible_.clear();
  for (int i = first; i < last; ++i) {
    const int type = types[i - first];
    SItemPanel* panel = nullptr;
    auto it = std::find_if(old.begin(), old.end(), [&](const Visible& v) { return v.index == i && v.panel->GetViewType() == type; });
    if (it != old.end()) {
      panel = it->panel;
      old.erase(it);
    }
    visible_.push_back({i, panel});
  }
  for (const Visible& v : old) {
    v.panel->ModifyState(0, kItemStateBits);
    bins_[v.panel->GetViewType()].push_back(v.panel);
  }
  for (size_t k = 0; k < visible_.size(); ++k) {
    Visible& v = visible_[k];
    if (!v.panel) v.panel = TakePanel(types[k]);
    v.panel->SetItemIndex(v.index);
    // Adds the row's bits and clears the other one. A hovered, unselected row adds Hover and
    // removes Check.
    v.panel->ModifyState(states[k], kItemStateBits & ~states[k]);
  }
  // Every row has its panel now; each is filled and placed by the user's
  // code, which may take the rows away: the panel is held through its calls.
  for (size_t k = 0; k < visible_.size(); ++k) {
    const int index = visible_[k].index;
    SAutoRefPtr<SItemPanel> panel(visible_[k].panel);
    data->getView(index, panel, template_.first_child());
    if (!Stands(resets)) return gone_;
    PlacePanel(panel, index);
    if (!Stands(resets)) return gone_;
  }
  return true;
}

void SItemViewBase::PlacePanel(SItemPanel* panel, int iItem) {
  // The panel is laid out right after moving, so its children have sizes before hit tests or
  // paint.
  panel->Move(GetItemRect(iItem));
  panel->UpdateLayoutNow();
}

SItemPanel* SItemViewBase::GetItemPanel(int iItem) const {
  for (const Visible& v : visible_)
    if (v.index == iItem) return v.panel;
  return nullptr;
}

// Points outside the items area give -1 even where a partly scrolled row's panel reaches.
// Otherwise this is a linear scan of the visible rows.
int SItemViewBase::HitTest(POINT pt) const {
  if (!PtIn(GetItemsArea(), pt)) return -1;
  for (const Visible& v : visible_)
    if (PtIn(v.panel->GetWindowRect(), pt)) return v.index;
  return -1;
}

// Returns the innermost hovered window inside the hover row's panel, or the panel itself when none
// is hovered.
SWindow* SItemViewBase::GetHoverItemWindow() const {
  SItemPanel* panel = GetItemPanel(hover_);
  if (!panel) return nullptr;
  SWindow* inner = SWindow::GetWindowFromSwnd(panel->GetItemHover());
  return inner ? inner : panel;
}

// Indexes past the count are ignored and any negative index means no selection. A handler may
// cancel through bCancel. With more than one view type the rows are rebuilt, since a row's type
// may depend on its check state. The changed event fires only if nothing reset the data meanwhile.
void SItemViewBase::SetSel(int iItem, BOOL bNotify) {
  // Handlers that bring new data or destroy the view end the change.
  SAutoRefPtr<SWindow> self(this);
  const int count = adapter_ ? adapter_->getCount() : 0;
  if (iItem >= count) return;
  if (iItem < 0) iItem = -1;
  if (iItem == sel_) return;
  const int old = sel_;
  const unsigned resets = resets_;
  if (bNotify) {
    EventLVSelChanging changing(this);
    changing.iOldSel = old;
    changing.iNewSel = iItem;
    FireEvent(changing);
    if (changing.bCancel || !Stands(resets)) return;
  }
  sel_ = iItem;
  if (SItemPanel* p = GetItemPanel(old)) p->ModifyState(0, WndState_Check, TRUE);
  if (SItemPanel* p = GetItemPanel(iItem)) p->ModifyState(WndState_Check, 0, TRUE);
  if (adapter_ && adapter_->getViewTypeCount() > 1) UpdateVisibleItems();
  if (bNotify && Stands(resets)) {
    EventLVSelChanged changed(this);
    changed.iOldSel = old;
    changed.iNewSel = iItem;
    FireEvent(changed);
  }
}

// Scrolls by the smallest amount needed. With an items area of 0..300, a row at 280..310 moves the
// position by +10, and a row above the area is brought to the top edge.
void SItemViewBase::EnsureVisible(int iItem) {
  if (!adapter_ || iItem < 0 || iItem >= adapter_->getCount()) return;
  const RECT client = GetItemsArea();
  const RECT rc = GetItemRect(iItem);
  const int pos = GetScrollPos(TRUE);
  if (rc.top < client.top) SetScrollPos(TRUE, pos - (client.top - rc.top));
  else if (rc.bottom > client.bottom) SetScrollPos(TRUE, pos + (rc.bottom - client.bottom));
}

// Clicking the already selected row changes nothing and fires no events.
bool SItemViewBase::OnPanelClick(EventArgs* evt) {
  auto* click = static_cast<EventItemPanelClick*>(evt);
  if (click->iItem != sel_) SetSel(click->iItem, TRUE);
  return true;
}

// Only the panel holding capture can release it; a release from another panel is ignored.
void SItemViewBase::OnItemSetCapture(SItemPanel* item, BOOL capture) {
  if (capture) {
    capturePanel_ = item;
    SetCapture();
  } else if (capturePanel_ == item) {
    capturePanel_ = nullptr;
    ReleaseCapture();
  }
}

void SItemViewBase::OnItemRequestRelayout(SItemPanel* item) { Invalidate(); }

// hover_ changes before the old panel hears WM_MOUSELEAVE, so its handlers already see the new
// hover row. The message clears hover inside that panel's windows.
void SItemViewBase::SetHoverItem(int iItem, UINT, WPARAM, LPARAM) {
  if (iItem == hover_) return;
  const int old = hover_;
  hover_ = iItem;
  if (SItemPanel* p = GetItemPanel(old)) {
    p->ModifyState(0, WndState_Hover, TRUE);
    p->DoFrameEvent(WM_MOUSELEAVE, 0, 0);
  }
  if (SItemPanel* p = GetItemPanel(iItem)) p->ModifyState(WndState_Hover, 0, TRUE);
}

BOOL SItemViewBase::OnScroll(BOOL bVertical, UINT uCode, int nPos) { return SPanel::OnScroll(bVertical, uCode, nPos); }

// A new scroll position changes which rows are visible, so panels are matched and placed again.
void SItemViewBase::OnScrollPosChanged(BOOL, int, int) {
  UpdateVisibleItems();
  Invalidate();
}

// The extent is updated before the rows, since the visible range reads the scroll range and items
// area it sets.
void SItemViewBase::OnSize(UINT type, SIZE size) {
  SPanel::OnSize(type, size);
  UpdateContentExtent();
  UpdateVisibleItems();
}

// Each panel draws clipped to the overlap of the items area and the paint clip; an empty overlap
// draws nothing.
void SItemViewBase::OnPaint(IRenderTarget* rt) {
  const RECT client = GetItemsArea();
  const RECT clip = rt->GetClipBox();
  const RECT area{std::max(client.left, clip.left), std::max(client.top, clip.top), std::min(client.right, clip.right),
                  std::min(client.bottom, clip.bottom)};
  if (area.right <= area.left || area.bottom <= area.top) return;
  rt->PushClipRect(area);
  for (const Visible& v : visible_) v.panel->Draw(rt, area);
  rt->PopClip();
}

// Wheel messages skip the routing and go to SPanel for scrolling. The scrollbar gets the mouse
// first unless a panel holds capture. While captured, hover follows the captured row. Any
// WM_KEYDOWN is swallowed when an adapter is set. Navigation is clamped: with no selection (-1),
// VK_UP gives -2, which becomes 0.
BOOL SItemViewBase::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL && msg != WM_MOUSEHWHEEL) {
    if (!capturePanel_ && OnSbMouse(msg, wParam, pt)) {
      if (msg == WM_MOUSEMOVE) SetHoverItem(-1, msg, wParam, lParam);
      return TRUE;
    }
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) SetFocus();
    SAutoRefPtr<SItemPanel> captured(capturePanel_);
    const int capturedRow = captured ? captured->GetItemIndex() : -1;
    if (msg == WM_MOUSEMOVE) SetHoverItem(captured ? capturedRow : HitTest(pt), msg, wParam, lParam);
    // The old row's leave may have run handlers that changed the rows: the
    // panel that gets the message is one that shows its row now.
    SItemPanel* target = nullptr;
    if (captured) target = GetItemPanel(capturedRow) == captured ? static_cast<SItemPanel*>(captured) : nullptr;
    else target = GetItemPanel(HitTest(pt));
    if (target) target->DoFrameEvent(msg, wParam, lParam);
    return TRUE;
  }
  if (msg == WM_MOUSELEAVE) {
    SetHoverItem(-1, msg, wParam, lParam);
    return SPanel::ProcessSwndMessage(msg, wParam, lParam, result);
  }
  if (msg == WM_KEYDOWN && adapter_) {
    const UINT vk = static_cast<UINT>(wParam);
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END ||
        vk == VK_PRIOR || vk == VK_NEXT) {
      const int count = adapter_->getCount();
      if (count == 0) return TRUE;
      const int next = std::clamp(NavigateItem(sel_, vk), 0, count - 1);
      SetSel(next, TRUE);
      EnsureVisible(next);
      return TRUE;
    }
    // Other keys go to the current item's windows.
    if (SItemPanel* p = GetItemPanel(sel_)) result = p->DoFrameEvent(msg, wParam, lParam);
    return TRUE;
  }
  return SPanel::ProcessSwndMessage(msg, wParam, lParam, result);
}

// ---------------------------------------------------------------- list view

SListView::SListView() = default;

// Panels go before the locator is released; the base destructor's own call then finds adapter_
// null and returns at once.
SListView::~SListView() {
  DetachAdapter();
  if (locator_) locator_->Release();
}

// itemHeight above 0 gives fixed rows, otherwise flexible rows starting at defHeight, 30 by
// default. Both are scaled by percent: 24 at scale 150 gives 36.
void SListView::OnTemplateLoaded(pugi::xml_node tpl) {
  if (locator_) locator_->Release();
  const int fixed = tpl.attribute("itemHeight").as_int(0);
  const int def = tpl.attribute("defHeight").as_int(30);
  if (fixed > 0) locator_ = new SListViewItemLocatorFix(fixed * GetScale() / 100, dividerSize_);
  else locator_ = new SListViewItemLocatorFlex(def * GetScale() / 100, dividerSize_);
}

int SListView::GetScrollLineSize(BOOL bVertical) { return bVertical && locator_ ? locator_->GetScrollLineSize() : 20; }

// The locator is built on demand when no template was loaded. The adapter is passed each time so
// its row count is read afresh.
void SListView::UpdateContentExtent() {
  if (!locator_) OnTemplateLoaded(pugi::xml_node());
  locator_->SetAdapter(adapter_);
  SetScrollRange(TRUE, 0, locator_->GetTotalHeight(), FALSE);
}

// last is one past the row holding the bottom pixel. For fixed 30-pixel rows with no divider, pos
// 45 and h 100: first = 45/30 = 1 and last = 144/30 + 1 = 5, so rows 1..4 are shown.
void SListView::GetVisibleRange(int* first, int* last) {
  const int pos = GetScrollPos(TRUE);
  const int h = Height(GetItemsArea());
  const int count = locator_->GetCount();
  *first = std::min(locator_->Position2Item(pos), count);
  *last = h <= 0 ? *first : std::min(count, locator_->Position2Item(pos + h - 1) + 1);
}

int SListView::RowsLeft() const { return GetItemsArea().left; }
int SListView::RowsWidth() const { return Width(GetItemsArea()); }

RECT SListView::GetItemRect(int iItem) const {
  const RECT area = GetItemsArea();
  // The row's content position minus the scroll position. The height excludes the divider, which
  // OnPaint draws below the row.
  const int top = area.top + locator_->Item2Position(iItem) - GetScrollPos(TRUE);
  const int left = RowsLeft();
  return RECT{left, top, left + RowsWidth(), top + locator_->GetItemHeight(iItem)};
}

// Flexible rows are measured at the rows' width with no height limit (-1). The scroll range
// changes only when the total changes: a row measured at 50 against the default 30 adds 20.
void SListView::PlacePanel(SItemPanel* panel, int iItem) {
  if (!locator_->IsFixHeight()) {
    const unsigned resets = resets_;
    SAutoRefPtr<ILvAdapter> data(adapter_);
    const SIZE want = data->getViewDesiredSize(iItem, panel, RowsWidth(), -1);
    if (!Stands(resets)) return;  // the row's data went: its height means nothing now
    const int before = locator_->GetTotalHeight();
    locator_->SetItemHeight(iItem, want.cy);
    if (locator_->GetTotalHeight() != before) SetScrollRange(TRUE, 0, locator_->GetTotalHeight(), FALSE);
  }
  SItemViewBase::PlacePanel(panel, iItem);
}

int SListView::NavigateItem(int from, UINT vk) {
  // A page is the items area height in scroll lines, at least 1: 300 over 30 gives 10 rows. The
  // caller clamps the result to the data.
  const int page = std::max(1, Height(GetItemsArea()) / std::max(1, locator_->GetScrollLineSize()));
  switch (vk) {
    case VK_UP: case VK_LEFT: return from - 1;
    case VK_DOWN: case VK_RIGHT: return from + 1;
    case VK_HOME: return 0;
    case VK_END: return locator_->GetCount() - 1;
    case VK_PRIOR: return from - page;
    case VK_NEXT: return from + page;
    default: return from;
  }
}

void SListView::OnPaint(IRenderTarget* rt) {
  SItemViewBase::OnPaint(rt);
  // Each divider is a strip of divider height just below its panel, clipped to the items area. It
  // needs both a skin and a positive size.
  if (!dividerSkin_ || locator_->GetDividerSize() <= 0) return;
  const RECT client = GetItemsArea();
  rt->PushClipRect(client);
  for (const Visible& v : visible_) {
    const RECT rc = v.panel->GetWindowRect();
    dividerSkin_->Draw(rt, RECT{rc.left, rc.bottom, rc.right, rc.bottom + locator_->GetDividerSize()}, 0);
  }
  rt->PopClip();
}

// ---------------------------------------------------------------- tile view

STileView::STileView() = default;

STileView::~STileView() {
  DetachAdapter();
  if (locator_) locator_->Release();
}

// marginSize is floored at 0. OnTemplateLoaded reads it only as the default when the template has
// no marginSize.
HRESULT STileView::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"marginSize")) {
    tileMargin_ = std::max(0, ParseInt(value));
    return AfterAttribute(name, value, loading, S_OK);
  }
  return SItemViewBase::SetAttribute(name, value, loading);
}

// Height and width default to 100, the margin comes from the template or tileMargin_, and all
// three are scaled by percent.
void STileView::OnTemplateLoaded(pugi::xml_node tpl) {
  if (locator_) locator_->Release();
  const int scale = GetScale();
  const int margin = tpl.attribute("marginSize").as_int(tileMargin_);
  locator_ = new STileViewItemLocator(tpl.attribute("itemHeight").as_int(100) * scale / 100,
                                      tpl.attribute("itemWidth").as_int(100) * scale / 100, margin * scale / 100);
}

int STileView::GetScrollLineSize(BOOL bVertical) { return bVertical && locator_ ? locator_->GetScrollLineSize() : 20; }

void STileView::UpdateContentExtent() {
  if (!locator_) OnTemplateLoaded(pugi::xml_node());
  locator_->SetAdapter(adapter_);
  // The bar may take width from the tiles: measure with the full width first.
  locator_->SetTileViewWidth(Width(SWindow::GetClientRect()));
  SetScrollRange(TRUE, 0, locator_->GetTotalHeight(), FALSE);
  // The second measure uses the width GetClientRect gives once the range has been set, and the
  // range is set again from that.
  locator_->SetTileViewWidth(Width(GetClientRect()));
  SetScrollRange(TRUE, 0, locator_->GetTotalHeight(), FALSE);
}

// last is the first tile of the line holding the bottom pixel plus one line's count. With
// 110-pixel lines, 4 per row, pos 0 and h 300: 2 × 4 + 4 = 12, capped at the count.
void STileView::GetVisibleRange(int* first, int* last) {
  const int pos = GetScrollPos(TRUE);
  const int h = Height(GetClientRect());
  const int count = locator_->GetCount();
  *first = locator_->Position2Item(pos);
  *last = h <= 0 ? *first : std::min(count, locator_->Position2Item(pos + h - 1) + locator_->GetCountInRow());
}

RECT STileView::GetItemRect(int iItem) const {
  const RECT client = GetClientRect();
  RECT rc = locator_->GetItemRect(iItem);
  const int dy = client.top - GetScrollPos(TRUE);
  // The locator's rect is relative to the content, so it is shifted by the client's left edge and
  // by its top minus the scroll position.
  return RECT{client.left + rc.left, rc.top + dy, client.left + rc.right, rc.bottom + dy};
}

// Up and down move one line. Down from no selection (-1) goes to 0. A page is the whole lines that
// fit: 4 per row and 300/110 = 2 lines moves 8.
int STileView::NavigateItem(int from, UINT vk) {
  const int perRow = locator_->GetCountInRow();
  const int rows = std::max(1, Height(GetClientRect()) / std::max(1, locator_->GetItemLineHeight()));
  switch (vk) {
    case VK_LEFT: return from - 1;
    case VK_RIGHT: return from + 1;
    case VK_UP: return from - perRow;
    case VK_DOWN: return from < 0 ? 0 : from + perRow;
    case VK_HOME: return 0;
    case VK_END: return locator_->GetCount() - 1;
    case VK_PRIOR: return from - perRow * rows;
    case VK_NEXT: return from + perRow * rows;
    default: return from;
  }
}

}  // namespace SOUI
