/*
 * Parses the header2 attributes and its items element, records each item's layout width when
 * matchParent is 1, recomputes the widths on every WM_SIZE, and draws the divider skin beside
 * items. matchParent must already be 1 when CreateChildren runs. Otherwise no layout widths are
 * kept, and FillWidths leaves every width as it is except column 0, which takes the whole client
 * width.
 */
#include "controls/SHeaderCtrlEx.h"

#include <algorithm>
#include <string>

#include "soui/SApp.h"
#include "soui/SAttrParse.h"

namespace SOUI {

namespace {

std::wstring ItemText(pugi::xml_node item) {
  std::wstring text = Trim(pugi::as_wide(item.text().get()));
  SApplication* app = SApplication::getSingletonPtr();
  // With an application, the trimmed text is looked up as a string name in the UI definition;
  // empty text is used as it is.
  return app && !text.empty() ? app->GetUiDef().GetString(text.c_str()) : text;
}

}  // namespace

HRESULT SHeaderCtrlEx::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"matchParent")) {
    matchParent_ = ParseInt(value);
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  if (EqualNoCase(name, L"dividerSkin")) {
    SApplication* app = SApplication::getSingletonPtr();
    // An empty or missing value clears the divider skin.
    dividerSkin_ = app && value && *value ? app->GetSkin(value, GetScale()) : nullptr;
    Invalidate();
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  if (EqualNoCase(name, L"dividerRight")) {
    dividerRight_ = ParseBool(value) ? 1 : 0;
    Invalidate();
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  return SHeaderCtrl::SetAttribute(name, value, loading);
}

BOOL SHeaderCtrlEx::CreateChildren(pugi::xml_node node) {
  pugi::xml_node items = node.child("items");
  if (!items) return FALSE;
  for (pugi::xml_node item : items.children("item")) {
    const std::wstring text = ItemText(item);
    // Items without a width get 50.
    const int width = item.attribute("width").as_int(50);
    const int index = InsertItem(-1, text.c_str(), width, item.attribute("sortFlag").as_uint(0),
                                 static_cast<LPARAM>(item.attribute("userData").as_uint(0)));
    if (matchParent_ == 1) {
      // Grows with zeros in case InsertItem returns an index past the end.
      if (static_cast<int>(layoutWidths_.size()) <= index) layoutWidths_.resize(index + 1, 0);
      layoutWidths_[index] = width;
    }
  }
  if (matchParent_ == 1) SetFixWidth(TRUE);
  return TRUE;
}

int SHeaderCtrlEx::GetLayoutWidth(int iItem) const {
  return iItem >= 0 && iItem < static_cast<int>(layoutWidths_.size()) ? layoutWidths_[iItem] : 0;
}

std::vector<int> SHeaderCtrlEx::FillWidths(const std::vector<int>& layoutWidths, const std::vector<int>& current,
                                           int clientWidth) {
  std::vector<int> widths = current;
  const int count = static_cast<int>(widths.size());
  // A negative layout width counts as none, so the total never undercounts
  // the columns that share the width and is 0 only when nothing shares it.
  auto layout = [&](int i) { return i < static_cast<int>(layoutWidths.size()) ? std::max(0, layoutWidths[i]) : 0; };
  long long total = 0;
  for (int i = 0; i < count; ++i) total += layout(i);
  // The first column with a layout width takes the remainder, including what the integer division
  // rounds away; when no column has one, column 0 takes it all.
  int first = 0;
  while (first < count && layout(first) == 0) ++first;
  if (first == count) first = 0;
  int remaining = clientWidth;
  if (total > 0) {
    for (int j = count - 1; j > first; --j) {
      if (layout(j) == 0) continue;
      // The product is formed in 64 bits so it cannot overflow. For example, layout {0, 100, 300},
      // current {40, 60, 60} and width 500 give total 400: column 2 gets 375, column 1 the
      // remaining 125, and column 0 keeps 40.
      widths[j] = static_cast<int>(static_cast<long long>(clientWidth) * layout(j) / total);
      remaining -= widths[j];
    }
  }
  if (count > 0) widths[first] = remaining;
  return widths;
}

void SHeaderCtrlEx::UpdateColumnWidths() {
  if (matchParent_ != 1) return;
  std::vector<int> current(GetItemCount());
  for (int i = 0; i < GetItemCount(); ++i) current[i] = GetItemWidth(i);
  const RECT rc = GetClientRect();
  const std::vector<int> widths = FillWidths(layoutWidths_, current, rc.right - rc.left);
  for (int i = 0; i < GetItemCount(); ++i)
    if (widths[i] != current[i]) SetItemWidth(i, widths[i]);
}

BOOL SHeaderCtrlEx::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // WM_SIZE is consumed here and never reaches the base header.
  if (msg == WM_SIZE) {
    UpdateColumnWidths();
    result = 0;
    return TRUE;
  }
  return SHeaderCtrl::ProcessSwndMessage(msg, wParam, lParam, result);
}

void SHeaderCtrlEx::DrawItem(IRenderTarget* rt, const RECT& rcItem, const SHDITEM* pItem) {
  RECT rc = rcItem;
  if (dividerSkin_) {
    // Clamped to the skin's last state, so a state past its images draws the last one.
    const int state = std::min<int>(pItem->state, dividerSkin_->GetStates() - 1);
    // Goes by display order: every item but the leftmost gets a one-pixel divider on its left, and
    // the item's rectangle shrinks by that pixel before the base draws it.
    if (pItem->iOrder > 0) {
      dividerSkin_->Draw(rt, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, state);
      ++rc.left;
    }
    if (dividerRight_ && pItem->iOrder == GetItemCount() - 1) {
      dividerSkin_->Draw(rt, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, state);
      --rc.right;
    }
  }
  SHeaderCtrl::DrawItem(rt, rc, pItem);
}

}  // namespace SOUI
