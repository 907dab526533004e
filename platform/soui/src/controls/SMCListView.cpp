/*
 * Implements a multi-column list view: a header control read from the XML sits above the rows, and
 * its column rectangles place the named cells inside each row panel. CreateChildren keeps the
 * first header element and subscribes to its click, resize and swap events. UpdateContentExtent
 * adds the header's height to the vertical range and uses its total width as the horizontal range.
 * Any column change goes through UpdateColumns, which places every visible panel again. The reset
 * count resets_ is read before each call that may reach the adapter and checked with Stands
 * afterwards, so rows read before an adapter reset are never used.
 */
#include "soui/controls/SMCListView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"

namespace SOUI {
using namespace ctl;

SMCListView::SMCListView() = default;

HRESULT SMCListView::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"headerHeight")) {
    // Negative values become 0, and the result is scaled as a percentage: 24 at scale 150 gives
    // 36.
    headerHeight_ = std::max(0, ParseInt(value)) * GetScale() / 100;
    if (header_) PlaceHeader();
    return AfterAttribute(name, value, loading, S_OK);
  }
  return SListView::SetAttribute(name, value, loading);
}

BOOL SMCListView::CreateChildren(pugi::xml_node node) {
  SListView::CreateChildren(node);
  for (pugi::xml_node child : node.children()) {
    // Non-element nodes and template elements are skipped here.
    if (child.type() != pugi::node_element || EqualNoCase(Utf8(child.name()).c_str(), L"template")) continue;
    SWindow* wnd = App() ? App()->CreateWindowByName(Utf8(child.name()).c_str()) : nullptr;
    if (!wnd) continue;
    // Only the first header element is kept; any other window created here is released without
    // being inserted.
    if (!header_ && wnd->IsClass(SHeaderCtrl::GetClassName())) {
      InsertChild(wnd);
      if (wnd->InitFromXml(child)) header_ = static_cast<SHeaderCtrl*>(wnd);
      else DestroyChild(wnd);
    }
    // Drops the reference returned by CreateWindowByName, for inserted and skipped windows alike.
    wnd->Release();
  }
  // The base children have already been created, but without a header the call still reports
  // failure.
  if (!header_) return FALSE;
  wchar_t pos[64];
  swprintf(pos, 64, L"0,0,-0,%d", headerHeight_);
  header_->SetAttribute(L"pos", pos, TRUE);
  header_->subscribeEvent(EVT_HEADER_CLICK, Subscriber(&SMCListView::OnHeaderClick, this));
  // Changing, changed and swap events all lead to the same handler, which lays the columns out
  // again.
  header_->subscribeEvent(EVT_HEADER_ITEMCHANGING, Subscriber(&SMCListView::OnHeaderSizeChanging, this));
  header_->subscribeEvent(EVT_HEADER_ITEMCHANGED, Subscriber(&SMCListView::OnHeaderSizeChanging, this));
  header_->subscribeEvent(EVT_HEADER_ITEMSWAP, Subscriber(&SMCListView::OnHeaderSizeChanging, this));
  return TRUE;
}

RECT SMCListView::GetItemsArea() const {
  RECT rc = GetClientRect();
  // Clamped to the bottom, so a client area shorter than the header gives an empty area rather
  // than an inverted one.
  rc.top = std::min<int>(rc.bottom, rc.top + (header_ ? headerHeight_ : 0));
  return rc;
}

// Shifted by the horizontal scroll position: with left 0 and position 30, rows start at -30.
int SMCListView::RowsLeft() const { return GetItemsArea().left - GetScrollPos(FALSE); }

int SMCListView::RowsWidth() const {
  // The larger of the visible width and the columns' total: 400 against 650 gives 650.
  return std::max<int>(Width(GetItemsArea()), header_ ? header_->GetTotalWidth() : 0);
}

void SMCListView::PlaceHeader() {
  if (!header_) return;
  const RECT client = GetClientRect();
  // The header follows horizontal scrolling but stays at the client top whatever the vertical
  // position.
  const int left = client.left - GetScrollPos(FALSE);
  // A header that fills the width spans only the visible area; otherwise it is as wide as the
  // rows.
  const int width = header_->FillsWidth() ? Width(GetItemsArea()) : RowsWidth();
  header_->Move(RECT{left, client.top, left + width, client.top + headerHeight_});
}

void SMCListView::UpdateContentExtent() {
  SListView::UpdateContentExtent();
  // The header's height is content too, so the last row can scroll fully into view.
  SetScrollRange(TRUE, 0, locator_->GetTotalHeight() + (header_ ? headerHeight_ : 0), FALSE);
  // Without a header the horizontal range is 0, so there is nothing to scroll sideways.
  SetScrollRange(FALSE, 0, header_ ? header_->GetTotalWidth() : 0, FALSE);
  PlaceHeader();
}

void SMCListView::PlacePanel(SItemPanel* panel, int iItem) {
  // Read before the base placing, which may call into the adapter.
  const unsigned resets = resets_;
  SListView::PlacePanel(panel, iItem);
  // Holds the adapter so that it stays alive through the calls to GetColumnName.
  SAutoRefPtr<ILvAdapter> data(adapter_);
  auto* mc = dynamic_cast<IMcAdapter*>(adapter_);
  if (!Stands(resets) || !mc || !header_) return;
  const RECT row = panel->GetWindowRect();
  const RECT head = header_->GetWindowRect();
  for (int col = 0; col < header_->GetItemCount(); ++col) {
    const SStringW name = mc->GetColumnName(col);
    if (!Stands(resets)) return;
    // Columns with an empty name have no cell.
    SWindow* cell = name.IsEmpty() ? nullptr : panel->FindChildByName(name.c_str(), 1);
    if (!cell) continue;
    const RECT rc = header_->GetItemRect(col);
    // The cell takes the column's offset from the header's left edge and adds it to the row's
    // left: with head.left 10, a column at 110..200 and row.left 0, the cell spans 100..190.
    cell->Move(RECT{row.left + rc.left - head.left, row.top, row.left + rc.right - head.left, row.bottom});
  }
}

void SMCListView::UpdateColumns() {
  // Keeps the list alive while the adapter runs during placing.
  SAutoRefPtr<SWindow> self(this);
  UpdateContentExtent();
  // Placing runs the adapter, which may take the rows away: each panel is
  // held through its placing and the rows are read again after it.
  const unsigned resets = resets_;
  // Stops as soon as a reset is seen, because visible_ may no longer describe the current rows.
  for (size_t k = 0; k < visible_.size() && Stands(resets); ++k) {
    SAutoRefPtr<SItemPanel> panel(visible_[k].panel);
    PlacePanel(panel, visible_[k].index);
  }
  Invalidate();
}

void SMCListView::OnScrollPosChanged(BOOL bVertical, int oldPos, int newPos) {
  // Only horizontal scrolling moves the header; vertical scrolling leaves it pinned at the top.
  if (!bVertical) PlaceHeader();
  SListView::OnScrollPosChanged(bVertical, oldPos, newPos);
}

void SMCListView::OnSize(UINT type, SIZE size) {
  SListView::OnSize(type, size);
  PlaceHeader();
}

void SMCListView::OnDestroy() {
  SListView::OnDestroy();
  header_ = nullptr;  // it went with the children; a handler may still lay the list out
}

bool SMCListView::OnHeaderClick(EventArgs* evt) {
  // The sort may set another adapter or destroy the list: both live through
  // it, and the marks and rows are then those of what is there now.
  SAutoRefPtr<SWindow> self(this);
  SAutoRefPtr<ILvAdapter> data(adapter_);
  auto* mc = dynamic_cast<IMcAdapter*>(adapter_);
  // There is no sorting without a multi-column adapter, a header, or a sort header; the click is
  // still reported as handled.
  if (!mc || !header_ || !header_->IsSortHeader()) return true;
  const int col = static_cast<EventHeaderClick*>(evt)->iItem;
  // The header's sort flags are copied so the adapter can rewrite them; they are written back only
  // if OnSort returns true and no reset happened.
  std::vector<UINT> flags(header_->GetItemCount());
  for (int i = 0; i < header_->GetItemCount(); ++i) flags[i] = header_->GetItemPtr(i)->stFlag;
  const unsigned resets = resets_;
  if (mc->OnSort(col, flags.data(), static_cast<int>(flags.size())) && Stands(resets)) {
    for (int i = 0; i < header_->GetItemCount(); ++i) header_->SetItemSort(i, flags[i]);
    // Reloads the rows in their new order.
    onDataSetChanged();
  }
  return true;
}

bool SMCListView::OnHeaderSizeChanging(EventArgs*) {
  UpdateColumns();
  return true;
}

}  // namespace SOUI
