// "mclistviewex": the toolkit's multi-column list view with multi-selection
// kept by the adapter (Ctrl-click toggles, Shift-click extends, a band dragged
// over the rows selects them and scrolls when the pointer leaves the rows)
// and drag-to-reorder of the selected rows, shown by a one-pixel swap line.
//   <mclistviewex headerHeight="30" canSwapItem="1" colorSwapLine="#000000ff"
//                 colorDropBk="#0000ff40" dropBkAlpha="88">
//     <header2 .../> <template itemHeight="30">...</template>
//   </mclistviewex>
#pragma once

#include "soui/controls/SMCListView.h"

namespace SOUI {

// What the list asks of its adapter beyond the multi-column adapter; every
// call names rows by number. The adapter keeps the selected set and reorders
// its data on a drop; the list only reports the gestures.
struct IMultiSelectAdapter : IMcAdapter {
  // Ctrl-click.
  virtual void ToggleItemSelected(int row) = 0;
  // Shift-click.
  virtual void SelectItemsTo(int row) = 0;
  // The current row changed (-1: none); again with the old row when a
  // change was cancelled.
  virtual void SetCurrentItem(int row) = 0;
  virtual bool IsItemSelected(int row) = 0;
  // A band starts on a row (-1: on empty space), moves over rows, ends.
  virtual void BeginBandSelect(int row) = 0;
  virtual void ExtendBandSelect(int row) = 0;
  virtual void EndBandSelect() = 0;
  // A drag ended: the selected rows go before `position` (-1: outside the rows).
  virtual void DropSelectedItems(int position) = 0;
};

class SMCListViewEx;

// The list's data-set observer: every change is applied at once, also while
// the list is hidden.
class SMCListViewDataSetObserverEx : public TObjRefImpl<ILvDataSetObserver> {
 public:
  explicit SMCListViewDataSetObserverEx(SMCListViewEx* list) : list_(list) {}
  void onChanged() override;
  void onInvalidated() override;
  void OnItemChanged(int position) override;

 private:
  SMCListViewEx* list_;
};

class SMCListViewEx : public SMCListView {
  SOUI_CLASS_NAME_EX(SMCListViewEx, SPanel, L"mclistviewex", Window)
 public:
  static constexpr UINT kAutoScrollTimer = 110;
  static constexpr UINT kAutoScrollMs = 10;

  SMCListViewEx();

  // "canSwapItem", "colorSwapLine", "colorDropBk", "dropBkAlpha" besides the
  // multi-column list's attributes.
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  // Always with the events; a cancelled change gives the adapter the old row back.
  void SetSel(int iItem, BOOL bNotify = TRUE) override;
  BOOL OnScroll(BOOL bVertical, UINT uCode, int nPos) override;

  // The observer's work.
  void OnDataChanged();
  void OnDataInvalidated();

  bool IsBandActive() const { return bandActive_; }
  bool IsDragActive() const { return dragActive_; }
  bool IsInsertBefore() const { return insertBefore_; }
  bool IsAutoScrollRunning() const { return timerRunning_; }
  // The band from its start to its current point, not yet clipped.
  RECT GetBandRect() const;
  // The band's fill: colorDropBk with its alpha scaled by dropBkAlpha.
  COLORREF GetBandFillColor() const;
  COLORREF GetSwapLineColor() const { return colorSwapLine_; }
  COLORREF GetDropBkColor() const { return colorDropBk_; }
  int GetDropBkAlpha() const { return dropBkAlpha_; }

 protected:
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnPaint(IRenderTarget* rt) override;
  void OnKillFocus(SWND next) override;
  DWORD ItemState(int iItem) const override;

  IMultiSelectAdapter* Multi() const { return dynamic_cast<IMultiSelectAdapter*>(adapter_); }
  // Builds the rows of invalidated data now: input must not find panels of the old data.
  void RebuildIfInvalidated();
  bool IsSelected(int row) const;
  void OnMouseInput(UINT msg, WPARAM wParam, LPARAM lParam);
  // True when the press ended in a selection step (Shift or Ctrl).
  bool OnLButtonDownKeys(WPARAM keys, POINT pt, int hit);
  void OnBandMove(POINT pt, int hit);
  void OnDragMove(POINT pt, int hit);
  void OnLButtonRelease(POINT pt, int hit, LPARAM lParam);
  void UpdateHover(int hit, WPARAM keys, LPARAM lParam);
  void StartBand(POINT pt, int row);
  void EndBand();
  void StopAutoScroll();
  void OnAutoScrollTimer();
  // Extends the band to the row under the pointer (x at the band's start).
  void ExtendBandAfterScroll(int scrolledBy);
  POINT PointerInHost() const;
  void InvalidateBand();

  POINT bandStart_{0, 0};
  POINT bandCurrent_{0, 0};
  bool bandActive_ = false;
  bool dragActive_ = false;
  bool moved_ = false;
  bool insertBefore_ = false;
  COLORREF colorSwapLine_ = 0xFF000000;
  COLORREF colorDropBk_ = 0x00FF0000;
  bool scrollLeft_ = false, scrollRight_ = false, scrollUp_ = false, scrollDown_ = false;
  int canSwapItem_ = 1;
  int dropBkAlpha_ = 88;
  bool timerRunning_ = false;
  bool rebuildOnPaint_ = false;
};

// Scrolls the list so that the item is wholly visible on that axis, at the
// start of the rows area with alignToStart, else at its end. False, and
// nothing scrolls, when there is no list or no such row.
bool ScrollItemIntoView(SMCListViewEx* list, int index, bool vertical, bool alignToStart);

}  // namespace SOUI
