/*
 * Implements a column header: each column keeps its insertion index in items_ and a display
 * position in iOrder. Rectangles come from summing the widths of the columns before it in display
 * order, with every width and sum clamped to 0..kMaxWidth. A mouse press picks one of two modes. A
 * press on an edge starts a resize that fires changing events while dragging and a changed event
 * on release. A press on a column body ends as a click, or as a reorder through MoveItem when the
 * mouse was dragged and swapping is enabled. resizing_, pressed_, moved_ and pressPt_ carry the
 * gesture from button down to button up.
 */
#include "soui/controls/SHeaderCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"
#include "soui/controls/SCtrlEvents.h"

namespace SOUI {
using namespace ctl;

namespace {
constexpr int kDividerGrip = 4;  // pixels either side of an edge that grab it

// A width or a sum of widths as the header keeps it: 0 .. kMaxWidth.
int ClampWidth(long long width) { return static_cast<int>(std::clamp<long long>(width, 0, SHeaderCtrl::kMaxWidth)); }
}  // namespace

SHeaderCtrl::SHeaderCtrl() { valign_ = DT_VCENTER; }

HRESULT SHeaderCtrl::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  if (EqualNoCase(name, L"itemSkin")) {
    hr = SetSkinByName(itemSkin_, value, GetScale());
  } else if (EqualNoCase(name, L"sortSkin")) {
    hr = SetSkinByName(sortSkin_, value, GetScale());
  } else if (EqualNoCase(name, L"fixWidth")) {
    fixWidth_ = ParseInt(value) != 0;
    hr = S_FALSE;
  } else if (EqualNoCase(name, L"itemSwapEnable")) {
    swapEnable_ = ParseInt(value) != 0;
    hr = S_FALSE;
  } else if (EqualNoCase(name, L"sortHeader")) {
    sortHeader_ = ParseInt(value) != 0;
    hr = S_FALSE;
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, hr);
}

BOOL SHeaderCtrl::CreateChildren(pugi::xml_node node) {
  pugi::xml_node items = node.child("items");
  if (!items) return FALSE;
  for (pugi::xml_node item : items.children("item")) {
    const std::wstring text = NodeText(item);
    // The XML width defaults to 50 and is scaled in long long before clamping: a width of 120 at
    // scale 150 becomes 180. Each item is appended at the end.
    InsertItem(-1, text.c_str(), ClampWidth(static_cast<long long>(item.attribute("width").as_int(50)) * GetScale() / 100),
               item.attribute("sortFlag").as_uint(ST_NULL), static_cast<LPARAM>(item.attribute("userData").as_ullong(0)));
  }
  return TRUE;
}

SIZE SHeaderCtrl::GetDesiredSize(int, int) {
  const SIZE text = MeasureWndText(font_, L"Ag", 2, DT_SINGLELINE, -1);
  // The width is the sum of all columns, and the height is the font height plus 8, never less than
  // 24.
  return SIZE{GetTotalWidth(), std::max<int>(text.cy + 8, 24)};
}

int SHeaderCtrl::InsertItem(int iItem, LPCWSTR pszText, int nWidth, UINT stFlag, LPARAM lParam) {
  // Any index outside 0..count appends the column.
  if (iItem < 0 || iItem > GetItemCount()) iItem = GetItemCount();
  SHDITEM item;
  item.text = pszText ? pszText : L"";
  item.cx = ClampWidth(nWidth);
  item.stFlag = stFlag;
  item.lParam = lParam;
  // A new column shows at its index; later columns move one place on.
  item.iOrder = iItem;
  // Example: with orders 0, 1 and 2, inserting at 1 moves the old 1 and 2 to 2 and 3 and gives the
  // new column order 1.
  for (SHDITEM& it : items_)
    if (it.iOrder >= iItem) ++it.iOrder;
  items_.insert(items_.begin() + iItem, item);
  Invalidate();
  return iItem;
}

BOOL SHeaderCtrl::GetItem(int iItem, SHDITEM* pItem) const {
  const SHDITEM* p = GetItemPtr(iItem);
  if (!p || !pItem) return FALSE;
  *pItem = *p;
  return TRUE;
}

BOOL SHeaderCtrl::SetItemWidth(int iItem, int nWidth) {
  if (iItem < 0 || iItem >= GetItemCount()) return FALSE;
  items_[iItem].cx = ClampWidth(nWidth);
  Invalidate();
  return TRUE;
}

int SHeaderCtrl::GetItemWidth(int iItem) const { return iItem >= 0 && iItem < GetItemCount() ? items_[iItem].cx : 0; }

BOOL SHeaderCtrl::SetItemSort(int iItem, UINT stFlag) {
  if (iItem < 0 || iItem >= GetItemCount()) return FALSE;
  items_[iItem].stFlag = stFlag;
  Invalidate();
  return TRUE;
}

int SHeaderCtrl::GetOriginalIndex(int iOrder) const {
  // A linear search over the columns; -1 when no column holds that display position.
  for (int i = 0; i < GetItemCount(); ++i)
    if (items_[i].iOrder == iOrder) return i;
  return -1;
}

RECT SHeaderCtrl::GetItemRect(int iItem) const {
  if (iItem < 0 || iItem >= GetItemCount()) return RECT{0, 0, 0, 0};
  const RECT rc = GetClientRect();
  // The columns before it in display order; edges stop at kMaxWidth.
  long long before = 0;
  // Example: with widths 50, 80 and 30 in display order, the third column spans 130..160 from the
  // client's left edge.
  for (const SHDITEM& it : items_)
    if (it.iOrder < items_[iItem].iOrder) before += it.cx;
  return RECT{rc.left + ClampWidth(before), rc.top, rc.left + ClampWidth(before + items_[iItem].cx), rc.bottom};
}

int SHeaderCtrl::GetTotalWidth() const {
  long long w = 0;
  for (const SHDITEM& it : items_) w += it.cx;
  return ClampWidth(w);
}

int SHeaderCtrl::HitTest(POINT pt, bool* onDivider) const {
  if (onDivider) *onDivider = false;
  const RECT client = GetClientRect();
  if (pt.y < client.top || pt.y >= client.bottom) return -1;
  // Edges first, so that a press near one resizes the column on its left.
  for (int i = 0; i < GetItemCount(); ++i) {
    const RECT rc = GetItemRect(i);
    // Edges are tested only when the caller passes onDivider; without it, only column bodies are
    // hit. The first column in index order whose right edge is within the grip wins.
    if (std::llabs(static_cast<long long>(pt.x) - rc.right) <= kDividerGrip && onDivider) {
      *onDivider = true;
      return i;
    }
  }
  for (int i = 0; i < GetItemCount(); ++i)
    if (PtIn(GetItemRect(i), pt)) return i;
  return -1;
}

void SHeaderCtrl::DrawItem(IRenderTarget* rt, const RECT& rcItem, const SHDITEM* pItem) {
  if (itemSkin_) {
    // The state is clamped to the skin's last frame; the unskinned face table has three entries.
    itemSkin_->Draw(rt, rcItem, std::min<int>(pItem->state, itemSkin_->GetStates() - 1));
  } else {
    static const COLORREF faces[3] = {RGBA(0xF6, 0xF6, 0xF6, 255), RGBA(0xEA, 0xF2, 0xFC, 255), RGBA(0xD8, 0xE6, 0xF6, 255)};
    rt->FillRectangle(rcItem, faces[std::min<int>(pItem->state, 2)]);
    // The unskinned divider is a one-pixel line at the right edge, inset 4 pixels at the top and
    // bottom.
    rt->FillRectangle(RECT{rcItem.right - 1, rcItem.top + 4, rcItem.right, rcItem.bottom - 4}, RGBA(0xD0, 0xD0, 0xD0, 255));
  }
  RECT text = rcItem;
  text.left += 4;
  text.right -= 4;
  if (sortHeader_ && pItem->stFlag != ST_NULL) {
    // The sort mark at the right end of the column.
    const SIZE sz = sortSkin_ ? sortSkin_->GetSkinSize() : SIZE{8, 5};
    const int cy = (rcItem.top + rcItem.bottom) / 2;
    const RECT mark{text.right - sz.cx, cy - sz.cy / 2, text.right, cy - sz.cy / 2 + sz.cy};
    if (sortSkin_) {
      // Frame 0 is used for ST_UP and frame 1 for any other non-null flag.
      sortSkin_->Draw(rt, mark, pItem->stFlag == ST_UP ? 0 : 1);
    } else {
      for (int i = 0; i < 4; ++i) {
        // The fallback mark is four rows 2, 4, 6 and 8 pixels wide, centred on mark.left + 4. For
        // ST_UP the narrowest row is at the top; otherwise it is at the bottom.
        const int row = pItem->stFlag == ST_UP ? mark.top + i : mark.bottom - 1 - i;
        rt->FillRectangle(RECT{mark.left + 3 - i, row, mark.left + 5 + i, row + 1}, RGBA(0x66, 0x66, 0x66, 255));
      }
    }
    text.right = mark.left - 2;
  }
  // Only the horizontal bits of align_ are used; the text is always vertically centred and ends in
  // an ellipsis.
  UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (align_ & (DT_CENTER | DT_RIGHT));
  DrawText(rt, pItem->text.c_str(), pItem->text.GetLength(), text, fmt);
}

void SHeaderCtrl::OnPaint(IRenderTarget* rt) {
  // Columns are drawn in display order, and each drawn state is stored back into the item.
  for (int order = 0; order < GetItemCount(); ++order) {
    const int i = GetOriginalIndex(order);
    if (i < 0) continue;
    SHDITEM& it = items_[i];
    // The pressed look is suppressed while a resize is in progress.
    it.state = i == pressed_ && resizing_ < 0 ? 2 : i == hot_ ? 1 : 0;
    DrawItem(rt, GetItemRect(i), &it);
  }
}

void SHeaderCtrl::SetHot(int iItem) {
  if (iItem == hot_) return;
  hot_ = iItem;
  Invalidate();
}

void SHeaderCtrl::OnLButtonDown(UINT, POINT pt) {
  SetCapture();
  bool divider = false;
  const int hit = HitTest(pt, &divider);
  pressPt_ = pt;
  moved_ = false;
  // With fixWidth_ set, an edge press falls through to a body press.
  if (divider && !fixWidth_) {
    resizing_ = hit;
    startWidth_ = GetItemWidth(hit);
  } else {
    // Without onDivider, HitTest ignores edges, so this takes the column under the point, or -1.
    pressed_ = HitTest(pt);
  }
  Invalidate();
}

void SHeaderCtrl::OnMouseMove(UINT, POINT pt) {
  if (resizing_ >= 0) {
    // The new width is the width at press plus the horizontal drag, clamped; events fire only when
    // it actually changes.
    const int w = ClampWidth(static_cast<long long>(startWidth_) + pt.x - pressPt_.x);
    if (w != items_[resizing_].cx) {
      SetItemWidth(resizing_, w);
      EventHeaderItemChanging evt(this);
      evt.iItem = resizing_;
      evt.nWidth = w;
      FireEvent(evt);
    }
    return;
  }
  if (pressed_ >= 0) {
    // Only horizontal travel beyond the grip distance marks a drag.
    if (std::abs(pt.x - pressPt_.x) > kDividerGrip) moved_ = true;
    return;
  }
  // Hot tracking runs only when no resize or press is active.
  SetHot(HitTest(pt));
}

void SHeaderCtrl::MoveItem(int iItem, int iNewOrder) {
  const int old = items_[iItem].iOrder;
  if (old == iNewOrder) return;
  for (SHDITEM& it : items_) {
    // The columns between the old and new positions shift one place toward the gap: moving order 0
    // to 2 turns orders 1 and 2 into 0 and 1.
    if (old < iNewOrder && it.iOrder > old && it.iOrder <= iNewOrder) --it.iOrder;
    if (old > iNewOrder && it.iOrder >= iNewOrder && it.iOrder < old) ++it.iOrder;
  }
  items_[iItem].iOrder = iNewOrder;
  EventHeaderItemSwap evt(this);
  // The event carries display positions, not item indices.
  evt.iOldIndex = old;
  evt.iNewIndex = iNewOrder;
  FireEvent(evt);
}

void SHeaderCtrl::OnLButtonUp(UINT, POINT pt) {
  ReleaseCapture();
  if (resizing_ >= 0) {
    const int item = resizing_;
    resizing_ = -1;
    EventHeaderItemChanged evt(this);
    evt.iItem = item;
    evt.nWidth = GetItemWidth(item);
    FireEvent(evt);
  } else if (pressed_ >= 0) {
    const int item = pressed_;
    pressed_ = -1;
    const int target = HitTest(pt);
    // A dragged press with swapping enabled moves the column to the target's display position.
    // When swapping is off, a dragged press still counts as a click if it is released on the same
    // column.
    if (moved_ && swapEnable_) {
      if (target >= 0 && target != item) MoveItem(item, items_[target].iOrder);
    } else if (target == item) {
      EventHeaderClick evt(this);
      evt.iItem = item;
      FireEvent(evt);
    }
  }
  Invalidate();
}

void SHeaderCtrl::OnMouseLeave() {
  SWindow::OnMouseLeave();
  SetHot(-1);
}

BOOL SHeaderCtrl::OnSetCursor(POINT pt) {
  bool divider = false;
  HitTest(pt, &divider);
  if (!GetContainer()) return FALSE;
  // The sizing cursor shows over an edge or during a resize, unless widths are fixed.
  GetContainer()->SetCursorName(!fixWidth_ && (divider || resizing_ >= 0) ? L"sizewe" : cursor_.c_str());
  return TRUE;
}

}  // namespace SOUI
