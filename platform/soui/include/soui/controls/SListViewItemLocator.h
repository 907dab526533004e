// Item locators: where each row (or tile) of a list lies in the scrolled
// content, and which row lies at a content offset. The list views ask them
// to build only the rows that are visible.
#pragma once

#include <vector>

#include "soui/IObjRef.h"
#include "soui/controls/SAdapterBase.h"
#include "win32/types.h"

namespace SOUI {

struct IListViewItemLocator : IObjRef {
  virtual void SetAdapter(ILvAdapter* adapter) = 0;
  // The adapter's data changed: row count (and flexible heights) are read again.
  virtual void OnDataSetChanged() = 0;
  virtual bool IsFixHeight() const = 0;
  virtual int GetItemHeight(int iItem) const = 0;
  // Flexible locators only: records the row's measured height.
  virtual void SetItemHeight(int iItem, int nHeight) = 0;
  // Height of all rows with the dividers between them.
  virtual int GetTotalHeight() = 0;
  // Offset of the row's top in the content.
  virtual int Item2Position(int iItem) = 0;
  // The row at a content offset (a divider belongs to the row above); the
  // row count when the offset lies beyond the last row, 0 for negative offsets.
  virtual int Position2Item(int position) = 0;
  // One wheel notch or arrow press.
  virtual int GetScrollLineSize() const = 0;
  virtual int GetDividerSize() const = 0;
  virtual int GetCount() const = 0;
};

class SListViewItemLocatorBase : public TObjRefImpl<IListViewItemLocator> {
 public:
  explicit SListViewItemLocatorBase(int divider) : divider_(divider < 0 ? 0 : divider) {}
  ~SListViewItemLocatorBase() override;
  void SetAdapter(ILvAdapter* adapter) override;
  void OnDataSetChanged() override;
  int GetDividerSize() const override { return divider_; }
  int GetCount() const override { return count_; }

 protected:
  ILvAdapter* adapter_ = nullptr;
  int count_ = 0;
  int divider_;
};

// Every row has the same height.
class SListViewItemLocatorFix : public SListViewItemLocatorBase {
 public:
  SListViewItemLocatorFix(int nItemHei, int nDividerSize = 0);
  bool IsFixHeight() const override { return true; }
  int GetItemHeight(int iItem) const override { return height_; }
  void SetItemHeight(int iItem, int nHeight) override {}
  int GetTotalHeight() override;
  int Item2Position(int iItem) override;
  int Position2Item(int position) override;
  int GetScrollLineSize() const override { return height_; }

 private:
  int height_;
};

// Rows start at a default height and take their measured height once built.
class SListViewItemLocatorFlex : public SListViewItemLocatorBase {
 public:
  SListViewItemLocatorFlex(int nDefHei, int nDividerSize = 0);
  bool IsFixHeight() const override { return false; }
  int GetItemHeight(int iItem) const override;
  void SetItemHeight(int iItem, int nHeight) override;
  int GetTotalHeight() override;
  int Item2Position(int iItem) override;
  int Position2Item(int position) override;
  int GetScrollLineSize() const override { return defHeight_; }
  void OnDataSetChanged() override;

 private:
  void EnsureOffsets();
  int defHeight_;
  std::vector<int> heights_;  // -1: not measured yet
  std::vector<int> offsets_;  // top of each row, plus the total at the end
  bool dirty_ = true;
};

// Tiles of one size flowing left to right, then top to bottom, with a margin
// around each tile.
class STileViewItemLocator : public TObjRefImpl<IObjRef> {
 public:
  STileViewItemLocator(int nItemHei, int nItemWid, int nMargin = 0);
  void SetAdapter(ILvAdapter* adapter);
  void OnDataSetChanged();
  // The view's client width decides how many tiles fit on a line.
  void SetTileViewWidth(int width);
  int GetCountInRow() const;
  int GetRowCount() const;
  int GetItemLineHeight() const { return height_ + margin_; }
  int GetTotalHeight() const;
  // The first item of the line at a content offset.
  int Position2Item(int position) const;
  // The top of the item's line.
  int Item2Position(int iItem) const;
  // The tile's rectangle in content coordinates.
  RECT GetItemRect(int iItem) const;
  int GetScrollLineSize() const { return GetItemLineHeight(); }
  int GetCount() const { return count_; }
  int GetItemWidth() const { return width_; }
  int GetItemHeight() const { return height_; }
  int GetMargin() const { return margin_; }

 private:
  ILvAdapter* adapter_ = nullptr;
  int count_ = 0;
  int height_, width_, margin_;
  int viewWidth_ = 0;
};

}  // namespace SOUI
