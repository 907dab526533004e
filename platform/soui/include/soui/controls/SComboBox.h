// "combobox": a drop-down choice. The list opens in a popup host window
// below the box; a choice by mouse or keys fires EVT_CB_SELCHANGE (19000)
// with the index. Setting the selection by code fires nothing.
//   <combobox curSel="0" dropHeight="200" btnSkin="skin.btn.combobox">
//     <liststyle itemHeight="30" colorText="#444444" colorSelText="#FFFFFF"
//                colorItemHoverBkgnd="#EEEEEE" colorItemSelBkgnd="#2F8FEF" colorBkgnd="#FFFFFF"/>
//     <items><item text="..." data="0"/>...</items>
//   </combobox>
#pragma once

#include <memory>
#include <vector>

#include "soui/controls/SPopupWnd.h"
#include "soui/SWnd.h"

namespace SOUI {

class SComboBox;

// The popup that holds the list; it ends on a choice, Escape, or a press
// outside it.
class SDropDownWnd : public SPopupWnd {
 public:
  explicit SDropDownWnd(SComboBox* owner) : owner_(owner) {}

 protected:
  void OnDismiss() override;

 private:
  SComboBox* owner_;
};

class SComboBox : public SWindow {
  SOUI_CLASS_NAME_EX(SComboBox, SWindow, L"combobox", Window)
 public:
  SComboBox();
  ~SComboBox() override;
  // "curSel" (also "cursel"), "dropHeight", "btnSkin", "dropDown", "animateTime".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  BOOL CreateChildren(pugi::xml_node node) override;
  void OnInitFinished(pugi::xml_node node) override;
  SIZE GetDesiredSize(int widthHint, int heightHint) override;

  int GetCount() const { return static_cast<int>(items_.size()); }
  int GetCurSel() const { return curSel_; }
  // -1 clears; an index out of range changes nothing. No event.
  BOOL SetCurSel(int iSel);
  int InsertItem(int iPos, LPCWSTR text, LPARAM data = 0);  // iPos < 0: at the end
  BOOL DeleteString(int iItem);
  SStringW GetLBText(int iItem) const;
  LPARAM GetItemData(int iItem) const;
  SStringW GetWindowText() const override;

  BOOL IsDroppedDown() const { return dropDown_ != nullptr && dropped_; }
  void DropDown();
  void CloseUp();
  SDropDownWnd* GetDropDownWnd() const { return dropDown_.get(); }

  // Called by the list: the user chose an item (fires the event).
  void OnListChoice(int iItem);
  // Look of the list, from <liststyle>.
  struct ListStyle {
    int itemHeight = 30;
    COLORREF text = 0xFF444444, selText = 0xFFFFFFFF;
    COLORREF hoverBk = 0xFFEEEEEE, selBk = 0xFFEF8F2F, bk = 0xFFFFFFFF;
    COLORREF border = 0xFFCCCCCC;
    ISkinObj* itemSkin = nullptr;
  };
  const ListStyle& GetListStyle() const { return listStyle_; }

 protected:
  void OnPaint(IRenderTarget* rt) override;
  BOOL OnEraseBkgnd(IRenderTarget* rt) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override {}
  void OnDestroy() override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  RECT GetButtonRect() const;
  void ChangeByUser(int iSel);

  struct Item {
    std::wstring text;
    LPARAM data;
  };
  std::vector<Item> items_;
  int curSel_ = -1;
  int initSel_ = -1;  // "curSel" of the layout, applied once the items exist
  int dropHeight_ = 200;
  ISkinObj* btnSkin_ = nullptr;
  ListStyle listStyle_;
  std::unique_ptr<SDropDownWnd> dropDown_;
  bool dropped_ = false;
  SWindow* list_ = nullptr;  // the popup's list while open
};

}  // namespace SOUI
