// "mclistview": a list view with a header above its rows. The header is the
// first child whose class is a "header"; the row template's children named
// after the adapter's columns (GetColumnName) are laid out to the header's
// column widths. A header click sorts through the adapter.
#pragma once

#include "soui/controls/SHeaderCtrl.h"
#include "soui/controls/SListView.h"

namespace SOUI {

class SMCListView : public SListView {
  SOUI_CLASS_NAME_EX(SMCListView, SPanel, L"mclistview", Window)
 public:
  SMCListView();
  // "headerHeight" besides the list attributes.
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  // Fails without a header child.
  BOOL CreateChildren(pugi::xml_node node) override;
  SHeaderCtrl* GetHeaderCtrl() const { return header_; }
  int GetHeaderHeight() const { return headerHeight_; }
  RECT GetItemsArea() const override;
  // Lays the cells of every visible row out to the header again.
  void UpdateColumns();

 protected:
  int RowsLeft() const override;
  int RowsWidth() const override;
  void UpdateContentExtent() override;
  void PlacePanel(SItemPanel* panel, int iItem) override;
  void OnScrollPosChanged(BOOL bVertical, int oldPos, int newPos) override;
  void OnSize(UINT type, SIZE size) override;
  void OnDestroy() override;
  void PlaceHeader();
  bool OnHeaderClick(EventArgs* evt);
  bool OnHeaderSizeChanging(EventArgs* evt);

  SHeaderCtrl* header_ = nullptr;
  int headerHeight_ = 30;
};

}  // namespace SOUI
