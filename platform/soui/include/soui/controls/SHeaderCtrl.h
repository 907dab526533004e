// "header": the column header of the multi-column list view. Columns have a
// width, text, sort flag, user data and a display order; dragging an edge
// resizes a column (events 18001 while dragging, 18002 at the end), dragging
// a column moves it (18003), a click fires 18000.
//   <header itemSkin=".." sortSkin=".." fixWidth="0" itemSwapEnable="1" sortHeader="1">
//     <items><item width="100" sortFlag="0" userData="0">text</item></items>
//   </header>
#pragma once

#include <vector>

#include "soui/SWnd.h"
#include "soui/controls/SAdapterBase.h"

namespace SOUI {

struct SHDITEM {
  SStringW text;
  int cx = 0;
  UINT stFlag = ST_NULL;  // sort mark: ST_NULL, ST_UP, ST_DOWN
  LPARAM lParam = 0;      // user data
  int iOrder = 0;         // display position
  DWORD state = 0;        // skin state while drawn: 0 normal, 1 hover, 2 pressed
};

class SHeaderCtrl : public SWindow {
  SOUI_CLASS_NAME_EX(SHeaderCtrl, SWindow, L"header", Window)
 public:
  // The widest a column, and all columns side by side, get (pixels): far
  // beyond any screen, small enough that a list may add its own offsets and
  // scroll positions to it in an int, and that text laid out across it stays
  // within the text engine's units (1/1024 pixel in an int). Wider widths
  // are cut to it.
  static constexpr int kMaxWidth = 1000000;

  SHeaderCtrl();
  // "itemSkin", "sortSkin", "fixWidth", "itemSwapEnable", "sortHeader".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  BOOL CreateChildren(pugi::xml_node node) override;
  SIZE GetDesiredSize(int widthHint, int heightHint) override;

  // Inserts a column at iItem (-1: the end); returns its index.
  int InsertItem(int iItem, LPCWSTR pszText, int nWidth, UINT stFlag, LPARAM lParam);
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  BOOL GetItem(int iItem, SHDITEM* pItem) const;
  const SHDITEM* GetItemPtr(int iItem) const { return iItem >= 0 && iItem < GetItemCount() ? &items_[iItem] : nullptr; }
  BOOL SetItemWidth(int iItem, int nWidth);
  int GetItemWidth(int iItem) const;
  BOOL SetItemSort(int iItem, UINT stFlag);
  // The column's rectangle (host coordinates), placed by display order.
  RECT GetItemRect(int iItem) const;
  int GetTotalWidth() const;
  // The column at a point, -1 for none; onDivider: the point is on its right edge.
  int HitTest(POINT pt, bool* onDivider = nullptr) const;
  // Column index at a display position.
  int GetOriginalIndex(int iOrder) const;

  // True when the header sizes its columns to its own width: a list places
  // it at the width it shows, never at the columns' width, which would feed
  // each fill back as a wider header.
  virtual bool FillsWidth() const { return false; }

  BOOL IsFixWidth() const { return fixWidth_; }
  void SetFixWidth(BOOL fix) { fixWidth_ = fix; }
  BOOL IsItemSwapEnable() const { return swapEnable_; }
  BOOL IsSortHeader() const { return sortHeader_; }

 protected:
  // Draws one column: its state skin, its text, its sort mark.
  virtual void DrawItem(IRenderTarget* rt, const RECT& rcItem, const SHDITEM* pItem);
  void OnPaint(IRenderTarget* rt) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnMouseLeave() override;
  BOOL OnSetCursor(POINT pt) override;
  void SetHot(int iItem);
  // Moves a column to another display position.
  void MoveItem(int iItem, int iNewOrder);

  std::vector<SHDITEM> items_;
  ISkinObj* itemSkin_ = nullptr;
  ISkinObj* sortSkin_ = nullptr;
  BOOL fixWidth_ = FALSE;
  BOOL swapEnable_ = TRUE;
  BOOL sortHeader_ = TRUE;
  int hot_ = -1;
  int pressed_ = -1;
  // Drag state: resizing column, its width at the press, press point; moving.
  int resizing_ = -1;
  int startWidth_ = 0;
  POINT pressPt_{0, 0};
  bool moved_ = false;
};

}  // namespace SOUI
