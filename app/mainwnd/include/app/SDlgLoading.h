// The wait overlay laid over the main window while it closes, clears its
// list or stops a batch. Created once, hidden; never run modally.
#pragma once

#include "soui/SHostDialog.h"
#include "soui/SHostMsgMap.h"

class SDlgLoading : public SOUI::SHostDialog {
 public:
  SDlgLoading() : SOUI::SHostDialog(L"LAYOUT:XML_LOADING") {}
  // Text and close button by mode: -1 closing, -2 clearing, -3 stopping,
  // anything else a plain wait with the close button.
  void SetMode(int mode);

  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override;

 protected:
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnCloseButton)
  EVENT_MAP_END2(SOUI::SHostDialog)

 private:
  // Asks the main window to stop the running batch after its current picture.
  void OnCloseButton();
};
