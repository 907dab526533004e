// The code-behind of the main window's bottom bar ("part_bottom"): the web
// site, customer-service and update buttons, the version text, and the
// advertising view "ui_ad" with the advertising client, whose status scripts
// come back through the main window as copy-data and run in the view.
// UI thread only.
#pragma once

#include "controls/SCtrlPart.h"
#include "services/AdvertiseClient.h"
#include "soui/SEvents.h"

namespace SOUI {
class SWkeWebkit;
class SWindow;
}  // namespace SOUI

class SPartBottom : public SOUI::ISCtrlPartHandler, public IBLLAdvertiseUI {
 public:
  // Builds the advertising client, which loads the advertising module (the
  // process ends when it is missing).
  SPartBottom(SOUI::SHostWnd* hostDialog, SOUI::SCtrlPart* partWindow);

  void OnInit() override;
  void OnCommand(UINT notifyCode, UINT id, LPARAM lParam) override {}
  LRESULT OnUserMessage(UINT msg, WPARAM wParam, LPARAM lParam) override { return 0; }
  // Command 5 from this process: the record's script runs in the advertising view.
  void OnCopyData(WPARAM wParam, LPARAM lParam) override;
  void OnBeforeAdClick(CBLLAdvertiseUI* client) override;

  bool OnBtnWeb(SOUI::EventArgs* evt);
  bool OnBtnCustomer(SOUI::EventArgs* evt);
  // The main menu's update check: WM_COMMAND 4 to the main window, which
  // hands it to the caption bar.
  bool OnBtnUpdate(SOUI::EventArgs* evt);
  void InitAdvert();

  SOUI::SWkeWebkit* GetAdView() const { return adView_; }
  CBLLAdvertiseUI& GetAdvertiseClient() { return advertise_; }

 private:
  SOUI::SWindow* btnWeb_ = nullptr;
  SOUI::SWindow* btnCustomer_ = nullptr;
  SOUI::SWindow* btnUpdate_ = nullptr;
  SOUI::SWindow* version_ = nullptr;
  SOUI::SWkeWebkit* adView_ = nullptr;
  CBLLAdvertiseUI advertise_;
};

// Whether the update button shows for the latest version the account module
// reports: not lower than the running one (code-unit order), also when equal.
bool ShowsUpdateButton(const wchar_t* latestVersion);
