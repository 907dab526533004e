/*
 * A drop-down list box. The box keeps the items, the selection and the list style; opening it
 * creates a popup holding a list window that draws the box's items and tracks a hot item. While
 * the list is open, keys reach it through the box, which takes focus. Choosing an item closes the
 * popup, then changes the selection and fires a selection-change event. Losing focus or a
 * dismissed popup closes the list.
 */
#include "soui/controls/SComboBox.h"

#include <algorithm>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"
#include "soui/controls/SCommonControls.h"

namespace SOUI {
using namespace ctl;

namespace {

// The list inside the popup: items drawn from the combo box, one hot item
// that follows the pointer and the arrow keys.
class SComboListWnd : public SWindow {
 public:
  // The hot item starts at the box's selection, which is -1 when there is none.
  explicit SComboListWnd(SComboBox* owner) : owner_(owner) { hot_ = owner->GetCurSel(); }

  // At least 1, so the divisions below never divide by zero.
  int ItemHeight() const { return std::max(1, owner_->GetListStyle().itemHeight); }
  int VisibleCount() const {
    const RECT rc = GetClientRect();
    // Two pixels go to the one-pixel border at top and bottom: a 202-pixel client with 20-pixel
    // items shows 10 rows.
    return std::max(1, (Height(rc) - 2) / ItemHeight());
  }
  int ItemAt(POINT pt) const {
    const RECT rc = GetClientRect();
    if (!PtIn(rc, pt)) return -1;
    // Skips the top border pixel: with top_ 3 and 20-pixel items, a point 45 pixels below the
    // border is item 3 + 2 = 5.
    const int i = top_ + (pt.y - rc.top - 1) / ItemHeight();
    return i >= 0 && i < owner_->GetCount() ? i : -1;
  }
  void SetHot(int i) {
    const int n = owner_->GetCount();
    if (n == 0) return;
    // Clamped into range, then scrolled into view: with 10 visible rows and top_ 0, hot 12 moves
    // top_ to 3.
    hot_ = std::clamp(i, 0, n - 1);
    // Keep the hot item in view.
    if (hot_ < top_) top_ = hot_;
    if (hot_ >= top_ + VisibleCount()) top_ = hot_ - VisibleCount() + 1;
    Invalidate();
  }
  int GetHot() const { return hot_; }

  // Keys from the combo box while the list is open.
  bool OnKey(UINT vk) {
    switch (vk) {
      case VK_UP: SetHot(hot_ - 1); return true;
      case VK_DOWN: SetHot(hot_ + 1); return true;
      case VK_PRIOR: SetHot(hot_ - VisibleCount()); return true;
      case VK_NEXT: SetHot(hot_ + VisibleCount()); return true;
      case VK_HOME: SetHot(0); return true;
      case VK_END: SetHot(owner_->GetCount() - 1); return true;
      case VK_RETURN:
        // hot_ is -1 only before any key or pointer move on a box with no selection; Enter then
        // just closes the list.
        if (hot_ >= 0) owner_->OnListChoice(hot_);
        else owner_->CloseUp();
        return true;
      case VK_ESCAPE: owner_->CloseUp(); return true;
      default: return false;
    }
  }

 protected:
  BOOL OnEraseBkgnd(IRenderTarget* rt) override {
    const auto& st = owner_->GetListStyle();
    const RECT rc = GetClientRect();
    rt->FillRectangle(rc, st.bk);
    DrawBorder(rt, rc, st.border);
    return TRUE;
  }
  void OnPaint(IRenderTarget* rt) override {
    const auto& st = owner_->GetListStyle();
    const RECT rc = GetClientRect();
    const int h = ItemHeight();
    // Rows start below the top border, and the last row is cut at the bottom border.
    for (int i = top_, y = rc.top + 1; i < owner_->GetCount() && y < rc.bottom - 1; ++i, y += h) {
      const RECT item{rc.left + 1, y, rc.right - 1, std::min<int>(y + h, rc.bottom - 1)};
      const bool sel = i == hot_;
      // Frame 1 marks the hot row, clamped for one-frame skins.
      if (st.itemSkin) st.itemSkin->Draw(rt, item, std::min(sel ? 1 : 0, st.itemSkin->GetStates() - 1));
      else if (sel) rt->FillRectangle(item, st.selBk);
      RECT text = item;
      text.left += 8;
      const SStringW t = owner_->GetLBText(i);
      DrawTextIn(rt, owner_->GetFont(), sel ? st.selText : st.text, t.c_str(), t.GetLength(), text,
                 DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
  }
  void OnMouseMove(UINT, POINT pt) override {
    const int i = ItemAt(pt);
    if (i >= 0 && i != hot_) SetHot(i);
  }
  // The press does nothing; an item is chosen on release.
  void OnLButtonDown(UINT, POINT) override {}
  void OnLButtonUp(UINT, POINT pt) override {
    const int i = ItemAt(pt);
    if (i >= 0) owner_->OnListChoice(i);
  }
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (msg == WM_MOUSEWHEEL) {
      // Each wheel message scrolls one row in the delta's direction, whatever its size; top_ stays
      // between 0 and the start of the last full page.
      const short delta = static_cast<short>(HIWORD(wParam));
      const int maxTop = std::max(0, owner_->GetCount() - VisibleCount());
      top_ = std::clamp(top_ + (delta > 0 ? -1 : 1), 0, maxTop);
      Invalidate();
      result = 0;
      return TRUE;
    }
    return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
  }

 private:
  SComboBox* owner_;
  int hot_ = -1;
  int top_ = 0;
};

}  // namespace

// Dismissing the popup closes the list through the box.
void SDropDownWnd::OnDismiss() { owner_->CloseUp(); }

// ---------------------------------------------------------------- combo box

SComboBox::SComboBox() {
  cursor_ = L"hand";
  valign_ = DT_VCENTER;
}

SComboBox::~SComboBox() {
  if (dropDown_) dropDown_->Close();
}

// The popup is closed and freed here, before the base teardown.
void SComboBox::OnDestroy() {
  if (dropDown_) dropDown_->Close();
  dropDown_.reset();
  SWindow::OnDestroy();
}

HRESULT SComboBox::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  if (EqualNoCase(name, L"curSel")) {
    const int sel = ParseInt(value);
    if (loading) initSel_ = sel;  // the items come later
    else SetCurSel(sel);
  } else if (EqualNoCase(name, L"dropHeight")) {
    // A negative value becomes 0, which DropDown treats as its 200-pixel default.
    dropHeight_ = std::max(0, ParseInt(value));
    hr = S_FALSE;
  } else if (EqualNoCase(name, L"btnSkin")) {
    hr = SetSkinByName(btnSkin_, value, GetScale());
  } else if (EqualNoCase(name, L"dropDown") || EqualNoCase(name, L"animateTime")) {
    hr = S_FALSE;  // always a drop-down list; the list opens at once
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, hr);
}

BOOL SComboBox::CreateChildren(pugi::xml_node node) {
  if (pugi::xml_node style = node.child("liststyle")) {
    auto color = [&](const char* attr, COLORREF& out) {
      if (pugi::xml_attribute a = style.attribute(attr)) ResolveColor(Utf8(a.value()).c_str(), out);
    };
    // An attribute value of 20 at scale 150 becomes 30; with no attribute, the current height is
    // scaled the same way.
    listStyle_.itemHeight = style.attribute("itemHeight").as_int(listStyle_.itemHeight) * GetScale() / 100;
    color("colorText", listStyle_.text);
    color("colorSelText", listStyle_.selText);
    color("colorItemHoverBkgnd", listStyle_.hoverBk);
    color("colorItemSelBkgnd", listStyle_.selBk);
    color("colorBkgnd", listStyle_.bk);
    color("colorBorder", listStyle_.border);
    if (pugi::xml_attribute a = style.attribute("itemSkin")) listStyle_.itemSkin = SkinByName(Utf8(a.value()).c_str(), GetScale());
  }
  for (pugi::xml_node item : node.child("items").children("item")) {
    std::wstring text = Utf8(item.attribute("text").value());
    // The text attribute wins; element text is the fallback.
    if (text.empty()) text = NodeText(item);
    // Items are appended; a missing data attribute gives 0.
    InsertItem(-1, ResolveString(text.c_str()).c_str(), item.attribute("data").as_llong(0));
  }
  return TRUE;
}

void SComboBox::OnInitFinished(pugi::xml_node) {
  // An out-of-range curSel from loading is dropped, leaving the selection as it was.
  if (initSel_ >= 0 && initSel_ < GetCount()) curSel_ = initSel_;
}

SIZE SComboBox::GetDesiredSize(int, int) {
  int w = 0, h = 0;
  for (const Item& it : items_) {
    SIZE sz = MeasureWndText(font_, it.text.c_str(), -1, DT_SINGLELINE, -1);
    w = std::max<int>(w, sz.cx);
    h = std::max<int>(h, sz.cy);
  }
  // At least 24 high; the width adds 16 and a square button as wide as the height. Text 100x16
  // gives 24 high and 140 wide before margins.
  h = std::max(h + 8, 24);
  return SIZE{w + 16 + h + margin_.left + margin_.right, h + margin_.top + margin_.bottom};
}

BOOL SComboBox::SetCurSel(int iSel) {
  // -1 is accepted and clears the selection.
  if (iSel >= GetCount() || iSel < -1) return FALSE;
  if (iSel != curSel_) {
    curSel_ = iSel;
    Invalidate();
  }
  return TRUE;
}

int SComboBox::InsertItem(int iPos, LPCWSTR text, LPARAM data) {
  if (iPos < 0 || iPos > GetCount()) iPos = GetCount();
  items_.insert(items_.begin() + iPos, Item{text ? text : L"", data});
  // The selection moves with its item; -1 is never shifted because iPos is at least 0.
  if (curSel_ >= iPos) ++curSel_;
  Invalidate();
  return iPos;
}

BOOL SComboBox::DeleteString(int iItem) {
  if (iItem < 0 || iItem >= GetCount()) return FALSE;
  items_.erase(items_.begin() + iItem);
  // Deleting the selected item clears the selection.
  if (curSel_ == iItem) curSel_ = -1;
  else if (curSel_ > iItem) --curSel_;
  Invalidate();
  return TRUE;
}

SStringW SComboBox::GetLBText(int iItem) const {
  return iItem >= 0 && iItem < GetCount() ? SStringW(items_[iItem].text.c_str()) : SStringW();
}

LPARAM SComboBox::GetItemData(int iItem) const { return iItem >= 0 && iItem < GetCount() ? items_[iItem].data : 0; }

// The window text is the selected item's text, empty when nothing is selected.
SStringW SComboBox::GetWindowText() const { return GetLBText(curSel_); }

RECT SComboBox::GetButtonRect() const {
  const RECT rc = GetClientRect();
  // The button defaults to a square of the client height, no larger than that height, 2 pixels
  // from the right edge and centred vertically.
  SIZE sz = btnSkin_ ? btnSkin_->GetSkinSize() : SIZE{Height(rc), Height(rc)};
  sz.cx = std::min<int>(sz.cx, Height(rc));
  sz.cy = std::min<int>(sz.cy, Height(rc));
  const int top = rc.top + (Height(rc) - sz.cy) / 2;
  return RECT{rc.right - sz.cx - 2, top, rc.right - 2, top + sz.cy};
}

BOOL SComboBox::OnEraseBkgnd(IRenderTarget* rt) {
  if (bgSkin_ || colorBkgnd_ != CR_INVALID) return SWindow::OnEraseBkgnd(rt);
  rt->FillRectangle(GetClientRect(), IsDisabled(TRUE) ? RGBA(0xF4, 0xF4, 0xF4, 255) : RGBA(0xFF, 0xFF, 0xFF, 255));
  return TRUE;
}

void SComboBox::OnPaint(IRenderTarget* rt) {
  const RECT btn = GetButtonRect();
  RECT text = GetClientRect();
  text.left += std::max<int>(padding_.left, 6);
  text.right = btn.left - 2;
  const SStringW t = GetWindowText();
  if (!t.IsEmpty()) DrawText(rt, t.c_str(), t.GetLength(), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  // Disabled outranks dropped, which outranks the usual skin state.
  const int state = IsDisabled(TRUE) ? WndState_Disable : IsDroppedDown() ? WndState_PushDown : GetSkinState();
  if (btnSkin_) {
    btnSkin_->Draw(rt, btn, std::min(state, btnSkin_->GetStates() - 1));
    return;
  }
  // A plain down arrow.
  const int cx = (btn.left + btn.right) / 2, cy = (btn.top + btn.bottom) / 2;
  const COLORREF cr = state == WndState_Disable ? RGBA(0xAA, 0xAA, 0xAA, 255) : RGBA(0x66, 0x66, 0x66, 255);
  // Four rows, narrowing by one pixel on each side: widths 8, 6, 4 and 2, from two pixels above
  // the centre downward.
  for (int i = 0; i < 4; ++i) rt->FillRectangle(RECT{cx - 4 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i}, cr);
}

void SComboBox::OnLButtonDown(UINT, POINT) {
  if (IsDroppedDown()) CloseUp();
  else DropDown();
}

void SComboBox::DropDown() {
  // No popup opens for an empty list.
  if (IsDroppedDown() || GetCount() == 0) return;
  const RECT rc = GetWindowRect();
  HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
  POINT at{rc.left, rc.bottom};
  if (host) ::ClientToScreen(host, &at);
  // The popup fits all items plus the border, capped at dropHeight_ or 200: 3 items of 20 pixels
  // give 62.
  const int listHeight = std::min(dropHeight_ > 0 ? dropHeight_ : 200, GetCount() * listStyle_.itemHeight + 2);
  const RECT popup{at.x, at.y, at.x + Width(rc), at.y + listHeight};
  dropDown_ = std::make_unique<SDropDownWnd>(this);
  auto* list = new SComboListWnd(this);
  dropped_ = true;
  list_ = list;
  // Keys reach the list through this box while it is open.
  SetFocus();
  // A failed Open undoes the open state and frees the popup.
  if (!dropDown_->Open(host, popup, list, false)) {
    dropped_ = false;
    list_ = nullptr;
    dropDown_.reset();
  }
  // This function's reference from new is dropped whether Open succeeded or not.
  list->Release();
  Invalidate();
}

void SComboBox::CloseUp() {
  if (!dropped_) return;
  // State is cleared before Close, so if closing calls back into CloseUp through OnDismiss, the
  // guard above returns at once.
  dropped_ = false;
  list_ = nullptr;
  // The popup object stays until the next drop-down: it may be running this call.
  if (dropDown_) dropDown_->Close();
  Invalidate();
}

void SComboBox::ChangeByUser(int iSel) {
  // Out-of-range or unchanged selections fire no event.
  if (iSel < 0 || iSel >= GetCount() || iSel == curSel_) return;
  SetCurSel(iSel);
  EventCBSelChange evt(this);
  evt.nCurSel = iSel;
  FireEvent(evt);
}

void SComboBox::OnListChoice(int iItem) {
  // The list closes before the selection changes and the event fires.
  CloseUp();
  ChangeByUser(iItem);
}

BOOL SComboBox::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_KEYDOWN && !IsDisabled(TRUE)) {
    result = 0;
    if (IsDroppedDown() && list_) {
      // Keys the list does not use fall through to the base handling.
      if (static_cast<SComboListWnd*>(list_)->OnKey(static_cast<UINT>(wParam))) return TRUE;
    } else if (wParam == VK_UP || wParam == VK_DOWN) {
      // Up and Down with the list closed step the selection and clamp at the ends; from -1, either
      // key gives 0.
      ChangeByUser(std::clamp(curSel_ + (wParam == VK_UP ? -1 : 1), 0, GetCount() - 1));
      return TRUE;
    } else if (wParam == 0x73 /* F4 */ || wParam == VK_SPACE) {
      DropDown();
      return TRUE;
    }
  }
  // Focus is where the list's keys arrive, so losing it closes the list.
  if (msg == WM_KILLFOCUS && IsDroppedDown()) CloseUp();
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

}  // namespace SOUI
