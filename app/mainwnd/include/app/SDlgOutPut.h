// The result dialog after a batch: an icon, a headline, a detail line and
// the button that leads to the exported files (ends with 1); the close
// button ends it with 8.
#pragma once

#include "soui/SHostDialog.h"
#include "soui/SHostMsgMap.h"
#include "soui/SString.h"

namespace SOUI {
class SImageWnd;
}

class SDlgOutPut : public SOUI::SHostDialog {
 public:
  SDlgOutPut(const SOUI::SStringW& headline, const SOUI::SStringW& detail, int compact, int success);

  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override;

 protected:
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnCloseButton)
  EVENT_MAP_END2(SOUI::SHostDialog)

 private:
  void OnInit();
  void OnCloseButton() { EndDialog(IDCLOSE); }

  SOUI::SStringW headline_;
  SOUI::SStringW detail_;
  SOUI::SWindow* text1_ = nullptr;
  SOUI::SWindow* text2_ = nullptr;
  SOUI::SWindow* okButton_ = nullptr;
  SOUI::SWindow* cancelButton_ = nullptr;
  SOUI::SWindow* icon_ = nullptr;
  RECT rect_{0, 0, 0, 0};
  int compact_;
  int success_;
};
