#include "controls/SMCListViewEx.h"

#include <algorithm>

#include "soui/SApp.h"
#include "soui/SAttrParse.h"

namespace SOUI {

namespace {

RECT Grow(const RECT& rc, int by) { return RECT{rc.left - by, rc.top - by, rc.right + by, rc.bottom + by}; }

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool IsMouseDown(UINT msg) { return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN; }

bool ReadColor(LPCWSTR value, COLORREF& cr) {
  if (!value || !*value) return false;
  SApplication* app = SApplication::getSingletonPtr();
  return app ? app->GetUiDef().GetColor(value, cr) : ParseColor(value, cr);
}

}  // namespace

// ---------------------------------------------------------------- observer

void SMCListViewDataSetObserverEx::onChanged() { list_->OnDataChanged(); }
void SMCListViewDataSetObserverEx::onInvalidated() { list_->OnDataInvalidated(); }
void SMCListViewDataSetObserverEx::OnItemChanged(int) { list_->OnDataChanged(); }

// ---------------------------------------------------------------- list

SMCListViewEx::SMCListViewEx() {
  // The list's own observer replaces the toolkit's before any adapter is set.
  observer_->Release();
  observer_ = new SMCListViewDataSetObserverEx(this);
}

HRESULT SMCListViewEx::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"canSwapItem")) {
    canSwapItem_ = ParseInt(value);
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  if (EqualNoCase(name, L"dropBkAlpha")) {
    dropBkAlpha_ = ParseInt(value);
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  COLORREF* slot = EqualNoCase(name, L"colorSwapLine") ? &colorSwapLine_
                   : EqualNoCase(name, L"colorDropBk") ? &colorDropBk_
                                                        : nullptr;
  if (slot) {
    COLORREF cr = 0;
    if (!ReadColor(value, cr)) return AfterAttribute(name, value, loading, E_FAIL);
    *slot = cr;
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  return SMCListView::SetAttribute(name, value, loading);
}

// The toolkit's refresh places the header again with the content extent.
void SMCListViewEx::OnDataChanged() { onDataSetChanged(); }

void SMCListViewEx::OnDataInvalidated() {
  rebuildOnPaint_ = true;
  Invalidate();
}

void SMCListViewEx::RebuildIfInvalidated() {
  if (!rebuildOnPaint_) return;
  rebuildOnPaint_ = false;
  RecycleAll();
  OnDataChanged();
}

bool SMCListViewEx::IsSelected(int row) const {
  IMultiSelectAdapter* multi = Multi();
  return multi ? multi->IsItemSelected(row) : row == sel_;
}

DWORD SMCListViewEx::ItemState(int iItem) const {
  DWORD state = 0;
  if (iItem == hover_) state |= WndState_Hover;
  if (IsSelected(iItem)) state |= WndState_Check;
  return state;
}

void SMCListViewEx::SetSel(int iItem, BOOL) {
  // The adapter and the handlers may bring new data or destroy the list: the
  // change then names rows that are gone, and ends. Called from code as from
  // input, the list and its adapter live through their calls.
  SAutoRefPtr<SWindow> self(this);
  SAutoRefPtr<ILvAdapter> data(adapter_);
  auto same = [&] { return !gone_ && adapter_ == data; };
  const int count = data ? data->getCount() : 0;
  if (!same() || iItem >= count) return;
  if (iItem < 0) iItem = -1;
  const int old = sel_;
  sel_ = iItem;
  if (IMultiSelectAdapter* multi = Multi()) multi->SetCurrentItem(iItem);
  if (!same()) return;
  EventLVSelChanging changing(this);
  changing.iOldSel = old;
  changing.iNewSel = iItem;
  FireEvent(changing);
  if (!same()) return;
  if (changing.bCancel) {
    sel_ = old;
    if (IMultiSelectAdapter* multi = Multi()) multi->SetCurrentItem(old);
    return;
  }
  if (old == iItem) return;
  if (SItemPanel* p = GetItemPanel(old)) {
    p->ModifyState(0, WndState_Check, TRUE);
    p->KillFocus();
  }
  if (SItemPanel* p = GetItemPanel(iItem)) p->ModifyState(WndState_Check, 0, TRUE);
  EventLVSelChanged changed(this);
  changed.iOldSel = old;
  changed.iNewSel = iItem;
  FireEvent(changed);
}

RECT SMCListViewEx::GetBandRect() const {
  return RECT{std::min(bandStart_.x, bandCurrent_.x), std::min(bandStart_.y, bandCurrent_.y),
              std::max(bandStart_.x, bandCurrent_.x), std::max(bandStart_.y, bandCurrent_.y)};
}

COLORREF SMCListViewEx::GetBandFillColor() const {
  if (dropBkAlpha_ == 255) return colorDropBk_;
  // A factor outside 0..255 would carry into the colour bits: the alpha stays a byte.
  const int alpha = std::clamp(static_cast<int>(GetAValue(colorDropBk_)) * dropBkAlpha_ / 256, 0, 255);
  return (colorDropBk_ & 0x00FFFFFF) | (static_cast<COLORREF>(alpha) << 24);
}

void SMCListViewEx::InvalidateBand() { InvalidateRect(Grow(GetBandRect(), 1)); }

void SMCListViewEx::StartBand(POINT pt, int row) {
  bandStart_ = bandCurrent_ = pt;
  bandActive_ = true;
  SetCapture();
  if (IMultiSelectAdapter* multi = Multi()) multi->BeginBandSelect(row);
}

void SMCListViewEx::StopAutoScroll() {
  KillTimer(kAutoScrollTimer);
  timerRunning_ = false;
  scrollLeft_ = scrollRight_ = scrollUp_ = scrollDown_ = false;
}

void SMCListViewEx::EndBand() {
  bandActive_ = false;
  StopAutoScroll();
  InvalidateBand();
  if (IMultiSelectAdapter* multi = Multi()) multi->EndBandSelect();
}

bool SMCListViewEx::OnLButtonDownKeys(WPARAM keys, POINT pt, int hit) {
  IMultiSelectAdapter* multi = Multi();
  if (keys == MK_LBUTTON) {
    if (hit < 0) {
      StartBand(pt, -1);
    } else if (IsSelected(hit) && canSwapItem_ != 0) {
      dragActive_ = true;
      moved_ = false;
      SetCapture();
    } else {
      SetSel(-1);
      // The selection handlers may have changed the rows: the band starts on what is there now.
      if (!gone_) StartBand(pt, HitTest(pt));
    }
  } else if (keys == MK_SHIFT || keys == (MK_SHIFT | MK_LBUTTON)) {
    if (hit >= 0 && multi) multi->SelectItemsTo(hit);
    return true;
  } else if (keys == MK_CONTROL || keys == (MK_CONTROL | MK_LBUTTON)) {
    if (hit >= 0 && multi) {
      multi->ToggleItemSelected(hit);
      if (gone_ || Multi() != multi) return true;  // new data: the row is built as it has it
      const bool selected = multi->IsItemSelected(hit);
      if (SItemPanel* p = GetItemPanel(hit)) p->ModifyState(selected ? WndState_Check : 0, selected ? 0 : WndState_Check, TRUE);
    }
    return true;
  }
  return false;
}

void SMCListViewEx::OnBandMove(POINT pt, int hit) {
  InvalidateBand();
  bandCurrent_ = pt;
  InvalidateBand();
  scrollLeft_ = scrollRight_ = scrollUp_ = scrollDown_ = false;
  IMultiSelectAdapter* multi = Multi();
  if (hit >= 0) {
    if (multi) multi->ExtendBandSelect(hit);
    return;
  }
  const int below = HitTest(POINT{bandStart_.x, pt.y});
  if (below >= 0 && multi) multi->ExtendBandSelect(below);
  const RECT area = GetItemsArea();
  if (pt.x < area.left) scrollLeft_ = true;
  else if (pt.x > area.right) scrollRight_ = true;
  if (pt.y < area.top) scrollUp_ = true;
  else if (pt.y > area.bottom) scrollDown_ = true;
  if (!timerRunning_) {
    SetTimer(kAutoScrollTimer, kAutoScrollMs);
    timerRunning_ = true;
  }
}

void SMCListViewEx::OnDragMove(POINT pt, int hit) {
  moved_ = true;
  if (hit < 0) return;
  const RECT rc = GetItemRect(hit);
  insertBefore_ = pt.y < rc.top + (rc.bottom - rc.top) / 2;
  Invalidate();
  const RECT client = GetClientRect();
  if (rc.bottom >= client.bottom) OnScroll(TRUE, SB_LINEDOWN, 0);
  else if (rc.top <= client.top + GetHeaderHeight()) OnScroll(TRUE, SB_LINEUP, 0);
}

void SMCListViewEx::OnLButtonRelease(POINT pt, int hit, LPARAM lParam) {
  if (dragActive_) {
    dragActive_ = false;
    if (!moved_) {
      // A press and release on a selected row is a click on it, not a move.
      // The press may run handlers that take the row away: the release goes
      // only to a panel that still shows it.
      SAutoRefPtr<SItemPanel> p(GetItemPanel(hit));
      if (p) {
        p->DoFrameEvent(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        if (GetItemPanel(hit) == p) p->DoFrameEvent(WM_LBUTTONUP, 0, lParam);
      }
    } else if (IMultiSelectAdapter* multi = Multi()) {
      multi->DropSelectedItems(hit < 0 ? -1 : hit + (insertBefore_ ? 0 : 1));
    }
    Invalidate();
  }
  if (bandActive_) EndBand();
  capturePanel_ = nullptr;
  ReleaseCapture();
}

void SMCListViewEx::UpdateHover(int hit, WPARAM keys, LPARAM lParam) {
  if (hit == hover_) return;
  SetHoverItem(hit, WM_MOUSEMOVE, keys, lParam);
  // The toolkit's list only marks the new row; this one also tells its panel.
  if (SItemPanel* p = GetItemPanel(hit)) p->DoFrameEvent(WM_MOUSEHOVER, keys, lParam);
}

void SMCListViewEx::OnMouseInput(UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // The scroll bars take the mouse unless a band or a drag holds it.
  if (!bandActive_ && !dragActive_ && !capturePanel_ && OnSbMouse(msg, wParam, pt)) {
    if (msg == WM_MOUSEMOVE) UpdateHover(-1, wParam, lParam);
    return;
  }
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) SetFocus();
  // Every step below may run handlers of the list's user (the adapter, the
  // selection events, the panels' windows) that change the rows or destroy
  // the list: the row under the pointer is looked up again after each.
  if (msg == WM_LBUTTONDOWN) {
    if (OnLButtonDownKeys(wParam, pt, HitTest(pt))) return;
  } else if (msg == WM_MOUSEMOVE && wParam == MK_LBUTTON) {
    if (bandActive_) OnBandMove(pt, HitTest(pt));
    else if (dragActive_) OnDragMove(pt, HitTest(pt));
  }
  if (gone_) return;
  // Known before a release ends the drag or drops the item capture: the panel
  // that had the press gets the release (while it still shows its row);
  // during a drag no panel gets input.
  SAutoRefPtr<SItemPanel> captured(capturePanel_);
  const int capturedRow = captured ? captured->GetItemIndex() : -1;
  const bool dragging = dragActive_;
  if (msg == WM_LBUTTONUP) OnLButtonRelease(pt, HitTest(pt), lParam);
  if (gone_) return;
  UpdateHover(HitTest(pt), wParam, lParam);
  if (gone_) return;
  if (HitTest(pt) < 0 && IsMouseDown(msg)) SetSel(-1);
  if (gone_) return;
  SItemPanel* target = nullptr;
  if (captured) target = GetItemPanel(capturedRow) == captured ? static_cast<SItemPanel*>(captured) : nullptr;
  else if (!dragging) target = GetItemPanel(HitTest(pt));
  if (target) target->DoFrameEvent(msg, wParam, lParam);
}

BOOL SMCListViewEx::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  const bool wheel = msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL;
  const bool input = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
                     (msg == WM_TIMER && wParam == kAutoScrollTimer);
  // The adapter stays alive through its own calls, whatever its handlers do
  // (a handler may have the list let go of it), in every message.
  SAutoRefPtr<ILvAdapter> data(adapter_);
  if (input) RebuildIfInvalidated();
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && !wheel) {
    OnMouseInput(msg, wParam, lParam);
    return TRUE;
  }
  if (wheel) {
    // The current row's panel gets the wheel first; the list scrolls when
    // nothing in it takes the wheel.
    SAutoRefPtr<SItemPanel> current(GetItemPanel(sel_));
    BOOL handled = FALSE;
    if (current) result = current->DoFrameEvent(msg, wParam, lParam, &handled);
    if (handled || gone_) return TRUE;
  }
  if (msg == WM_MOUSELEAVE) {
    UpdateHover(-1, 0, 0);
    return SPanel::ProcessSwndMessage(msg, wParam, lParam, result);
  }
  if (msg == WM_TIMER && wParam == kAutoScrollTimer) {
    OnAutoScrollTimer();
    return TRUE;
  }
  return SMCListView::ProcessSwndMessage(msg, wParam, lParam, result);
}

void SMCListViewEx::OnAutoScrollTimer() {
  if (scrollDown_) OnScroll(TRUE, SB_LINEDOWN, 0);
  if (scrollUp_) OnScroll(TRUE, SB_LINEUP, 0);
}

POINT SMCListViewEx::PointerInHost() const {
  HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
  POINT pt{0, 0};
  if (host && ::GetCursorPos(&pt) && ::ScreenToClient(host, &pt)) return pt;
  // Without a host window the last point the list saw stands for the pointer.
  return bandCurrent_;
}

void SMCListViewEx::ExtendBandAfterScroll(int scrolledBy) {
  POINT pt = PointerInHost();
  pt.x = bandStart_.x;
  int row = HitTest(pt);
  if (row < 0 && !visible_.empty()) row = pt.y < GetItemsArea().top ? visible_.front().index : visible_.back().index;
  if (row >= 0)
    if (IMultiSelectAdapter* multi = Multi()) multi->ExtendBandSelect(row);
  bandStart_.y += scrolledBy;
}

BOOL SMCListViewEx::OnScroll(BOOL bVertical, UINT uCode, int nPos) {
  // Called from code as from input: the rows' build and the band's extension
  // run the adapter, which may set another one or destroy the list.
  SAutoRefPtr<SWindow> self(this);
  SAutoRefPtr<ILvAdapter> data(adapter_);
  const int old = GetScrollPos(bVertical);
  const BOOL changed = SMCListView::OnScroll(bVertical, uCode, nPos);
  if (bVertical && bandActive_ && !gone_) ExtendBandAfterScroll(changed ? old - GetScrollPos(TRUE) : 0);
  return changed;
}

void SMCListViewEx::OnKillFocus(SWND next) {
  dragActive_ = false;
  if (bandActive_) EndBand();
  StopAutoScroll();
  capturePanel_ = nullptr;
  ReleaseCapture();
  SMCListView::OnKillFocus(next);
}

void SMCListViewEx::OnPaint(IRenderTarget* rt) {
  RebuildIfInvalidated();
  SMCListView::OnPaint(rt);
  const RECT client = GetClientRect();
  if (bandActive_) {
    const RECT area = GetItemsArea();
    const RECT full = GetBandRect();
    const RECT band = Intersect(full, area);
    if (band.right > band.left && band.bottom > band.top) {
      rt->FillRectangle(band, GetBandFillColor());
      if (full.top >= area.top) rt->FillRectangle(RECT{band.left, band.top, band.right, band.top + 1}, colorDropBk_);
      if (full.bottom <= area.bottom)
        rt->FillRectangle(RECT{band.left + 1, band.bottom - 1, band.right - 1, band.bottom}, colorDropBk_);
      if (full.left >= area.left) rt->FillRectangle(RECT{band.left, band.top, band.left + 1, band.bottom}, colorDropBk_);
      if (full.right <= area.right)
        rt->FillRectangle(RECT{band.right - 1, band.top + 1, band.right, band.bottom - 1}, colorDropBk_);
    }
  } else if (dragActive_) {
    if (SItemPanel* p = GetItemPanel(hover_)) {
      const RECT rc = p->GetWindowRect();
      const RECT line = insertBefore_ ? RECT{rc.left, rc.top, rc.right, rc.top + 1} : RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom};
      const RECT clipped = Intersect(line, client);
      if (clipped.right > clipped.left && clipped.bottom > clipped.top) rt->FillRectangle(clipped, colorSwapLine_);
    }
  }
}

// ---------------------------------------------------------------- scrolling into view

bool ScrollItemIntoView(SMCListViewEx* list, int index, bool vertical, bool alignToStart) {
  if (!list || index < 0) return false;
  IListViewItemLocator* locator = list->GetItemLocator();
  // Only a row the list lays out can be shown.
  if (!locator || index >= locator->GetCount()) return false;
  RECT area = list->GetClientRect();
  area.top += list->GetHeaderHeight();
  const int extent = vertical ? area.bottom - area.top : area.right - area.left;
  const int pos = locator->Item2Position(index);
  const int size = locator->GetItemHeight(index);
  const int cur = list->GetScrollPos(vertical);
  if (pos + size <= cur + extent && pos >= cur) return true;
  const int target = alignToStart ? pos : std::max(0, pos - extent + size + locator->GetDividerSize());
  list->SetScrollPos(vertical, target, TRUE);
  return true;
}

}  // namespace SOUI
