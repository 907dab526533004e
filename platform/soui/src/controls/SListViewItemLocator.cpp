#include "soui/controls/SListViewItemLocator.h"

#include <algorithm>

namespace SOUI {

namespace {
void SwapAdapter(ILvAdapter*& slot, ILvAdapter* adapter) {
  if (adapter) adapter->AddRef();
  if (slot) slot->Release();
  slot = adapter;
}
}  // namespace

SListViewItemLocatorBase::~SListViewItemLocatorBase() { SwapAdapter(adapter_, nullptr); }

void SListViewItemLocatorBase::SetAdapter(ILvAdapter* adapter) {
  SwapAdapter(adapter_, adapter);
  OnDataSetChanged();
}

void SListViewItemLocatorBase::OnDataSetChanged() { count_ = adapter_ ? std::max(0, adapter_->getCount()) : 0; }

// ---- fixed height ----

SListViewItemLocatorFix::SListViewItemLocatorFix(int nItemHei, int nDividerSize)
    : SListViewItemLocatorBase(nDividerSize), height_(nItemHei < 1 ? 1 : nItemHei) {}

int SListViewItemLocatorFix::GetTotalHeight() {
  if (count_ == 0) return 0;
  return count_ * (height_ + divider_) - divider_;
}

// Rows outside the data stand where the flexible locator puts them: before
// the first at 0, past the last where a row after the last would.
int SListViewItemLocatorFix::Item2Position(int iItem) { return std::clamp(iItem, 0, count_) * (height_ + divider_); }

int SListViewItemLocatorFix::Position2Item(int position) {
  if (position < 0) return 0;
  int item = position / (height_ + divider_);
  return std::min(item, count_);
}

// ---- flexible height ----

SListViewItemLocatorFlex::SListViewItemLocatorFlex(int nDefHei, int nDividerSize)
    : SListViewItemLocatorBase(nDividerSize), defHeight_(nDefHei < 1 ? 1 : nDefHei) {}

void SListViewItemLocatorFlex::OnDataSetChanged() {
  SListViewItemLocatorBase::OnDataSetChanged();
  // Contents may have moved between rows: every row is measured again.
  heights_.assign(count_, -1);
  dirty_ = true;
}

int SListViewItemLocatorFlex::GetItemHeight(int iItem) const {
  if (iItem < 0 || iItem >= static_cast<int>(heights_.size()) || heights_[iItem] < 0) return defHeight_;
  return heights_[iItem];
}

void SListViewItemLocatorFlex::SetItemHeight(int iItem, int nHeight) {
  if (iItem < 0 || iItem >= static_cast<int>(heights_.size()) || heights_[iItem] == nHeight) return;
  heights_[iItem] = nHeight;
  dirty_ = true;
}

void SListViewItemLocatorFlex::EnsureOffsets() {
  if (!dirty_) return;
  offsets_.resize(count_ + 1);
  int y = 0;
  for (int i = 0; i < count_; ++i) {
    offsets_[i] = y;
    y += GetItemHeight(i) + divider_;
  }
  offsets_[count_] = count_ ? y - divider_ : 0;
  dirty_ = false;
}

int SListViewItemLocatorFlex::GetTotalHeight() {
  EnsureOffsets();
  return offsets_[count_];
}

int SListViewItemLocatorFlex::Item2Position(int iItem) {
  EnsureOffsets();
  if (iItem <= 0) return 0;
  if (iItem >= count_) return count_ ? offsets_[count_] + divider_ : 0;
  return offsets_[iItem];
}

int SListViewItemLocatorFlex::Position2Item(int position) {
  EnsureOffsets();
  if (position < 0 || count_ == 0) return 0;
  // The last row whose top is at or above the offset.
  auto it = std::upper_bound(offsets_.begin(), offsets_.begin() + count_, position);
  int item = static_cast<int>(it - offsets_.begin()) - 1;
  if (item == count_ - 1 && position >= offsets_[count_] + divider_) return count_;
  return std::max(item, 0);
}

// ---- tiles ----

STileViewItemLocator::STileViewItemLocator(int nItemHei, int nItemWid, int nMargin)
    : height_(nItemHei < 1 ? 1 : nItemHei), width_(nItemWid < 1 ? 1 : nItemWid), margin_(nMargin < 0 ? 0 : nMargin) {}

void STileViewItemLocator::SetAdapter(ILvAdapter* adapter) {
  adapter_ = adapter;  // the view owns the adapter and outlives this call's use
  OnDataSetChanged();
}

void STileViewItemLocator::OnDataSetChanged() { count_ = adapter_ ? std::max(0, adapter_->getCount()) : 0; }

void STileViewItemLocator::SetTileViewWidth(int width) { viewWidth_ = width; }

int STileViewItemLocator::GetCountInRow() const {
  // Each tile takes its width plus the margin on its left; the line keeps one
  // margin on the right. At least one tile per line, however narrow the view.
  int n = (viewWidth_ - margin_) / (width_ + margin_);
  return n < 1 ? 1 : n;
}

int STileViewItemLocator::GetRowCount() const {
  int perRow = GetCountInRow();
  return (count_ + perRow - 1) / perRow;
}

int STileViewItemLocator::GetTotalHeight() const {
  int rows = GetRowCount();
  return rows == 0 ? 0 : rows * GetItemLineHeight() + margin_;
}

int STileViewItemLocator::Position2Item(int position) const {
  if (position < 0) return 0;
  int line = position / GetItemLineHeight();
  return std::min(line * GetCountInRow(), count_);
}

int STileViewItemLocator::Item2Position(int iItem) const { return (iItem / GetCountInRow()) * GetItemLineHeight(); }

RECT STileViewItemLocator::GetItemRect(int iItem) const {
  int perRow = GetCountInRow();
  int col = iItem % perRow;
  int left = margin_ + col * (width_ + margin_);
  int top = Item2Position(iItem) + margin_;
  return RECT{left, top, left + width_, top + height_};
}

}  // namespace SOUI
