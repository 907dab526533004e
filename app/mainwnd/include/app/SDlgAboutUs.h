// "关于我们": the program's version, the web site as a link (web addresses
// only, like every page opened from settings), the link to
// customer service and the company line. A program dialog, so it is on the
// modal-dialog stack while open. Ends with 8 (either close button, WM_CLOSE).
#pragma once

#include "app/SDlgBase.h"
#include "soui/SHostMsgMap.h"

class SDlgAboutUs : public SOUI::SDlgBase {
 public:
  SDlgAboutUs() : SOUI::SDlgBase(L"LAYOUT:XML_ABOUTUS") {}

  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override;

 protected:
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnBtnClose)
    EVENT_NAME_COMMAND(L"website", OnWebsite)
    EVENT_NAME_COMMAND(L"customer", OnCustomer)
  EVENT_MAP_END2(SOUI::SDlgBase)

 private:
  LRESULT OnInitDialog();
  void OnBtnClose() { EndDialog(IDCLOSE); }
  // The site address of the settings, opened only when it is a web address.
  void OnWebsite();
  void OnCustomer();
};
