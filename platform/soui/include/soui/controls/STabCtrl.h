// "tabctrl" with "page" children: one page shows at a time; the tab row
// (height "tabHeight", 0 for none) lets the user switch pages.
#pragma once

#include "soui/SWnd.h"

namespace SOUI {

class STabPage : public SWindow {
  SOUI_CLASS_NAME_EX(STabPage, SWindow, L"page", Window)
 public:
  // "title" (also "text"), "iconIndex".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  LPCWSTR GetTitle() const { return title_.c_str(); }
  void SetTitle(LPCWSTR title);
  int GetIconIndex() const { return icon_; }

 private:
  std::wstring title_;
  int icon_ = -1;
};

class STabCtrl : public SWindow {
  SOUI_CLASS_NAME_EX(STabCtrl, SWindow, L"tabctrl", Window)
 public:
  // "curSel", "tabHeight", "tabWidth", "tabInterval", "tabSkin", "iconSkin",
  // "tabAlign" ("top" or "left"), "textPadding".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  BOOL CreateChildren(pugi::xml_node node) override;
  void OnInitFinished(pugi::xml_node node) override;

  int GetCurSel() const { return curSel_; }
  // Shows page n (events 11000 then 11001; a handler of 11000 may cancel).
  // False for an index out of range or a cancelled change.
  BOOL SetCurSel(int nIndex);
  // Selects the first page with that title.
  BOOL SetCurSel(LPCWSTR title);
  int GetItemCount() const { return static_cast<int>(pages_.size()); }
  STabPage* GetItem(int nIndex) const;
  // Adds a page from XML text ("<page title='..'>...</page>") at nPos (-1: the end).
  int InsertItem(LPCWSTR xml, int nPos = -1);
  BOOL RemoveItem(int nIndex);
  // The tab rectangle of a page, in host coordinates.
  RECT GetTabRect(int nIndex) const;
  int HitTest(POINT pt) const;

 protected:
  BOOL OnEraseBkgnd(IRenderTarget* rt) override;
  void OnPaint(IRenderTarget* rt) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override {}
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnMouseLeave() override;
  void PlacePage(STabPage* page);
  STabPage* AddPage(pugi::xml_node node, int nPos);

  std::vector<STabPage*> pages_;  // children, in tab order
  int curSel_ = 0;
  int hover_ = -1;
  int tabHeight_ = 0;
  int tabWidth_ = 0;  // 0: each tab as wide as its text
  int tabInterval_ = 0;
  bool tabLeft_ = false;
  int textPadding_ = 12;
  ISkinObj* tabSkin_ = nullptr;
  ISkinObj* iconSkin_ = nullptr;
};

}  // namespace SOUI
