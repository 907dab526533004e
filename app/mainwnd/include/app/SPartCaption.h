// The code-behind of the main window's caption bar ("part_caption"): the
// main menu behind "btn_menu" (tutorial, update check, feedback, about), the
// main window as owner of the modal-dialog stack, the head image, and the
// silent update check once the main window runs. UI thread only.
#pragma once

#include <string>

#include "controls/SCtrlPart.h"
#include "controls/AsyncImageMessage.h"
#include "soui/SEvents.h"

namespace SOUI {
class SImageWndEx;
class SWindow;
}  // namespace SOUI

// Posted to the main window: run the silent update check (wParam, lParam 0).
#define WM_STARTUP_CHECKS 1154
// Posted to the main window after a silent check that started no updater.
#define WM_UPDATE_CHECKED 1147

// Main-menu command ids.
enum CaptionMenuId : UINT {
  kMenuTutorial = 1,
  kMenuFeedback = 3,
  kMenuCheckUpdate = 4,
  kMenuAbout = 6,
};

class SPartCaption : public SOUI::ISCtrlPartHandler {
 public:
  // Lives as long as the main window object, which outlives its window tree.
  SPartCaption(SOUI::SHostWnd* hostDialog, SOUI::SCtrlPart* partWindow) : ISCtrlPartHandler(hostDialog, partWindow) {}

  void OnInit() override;
  void OnCommand(UINT notifyCode, UINT id, LPARAM lParam) override;
  LRESULT OnUserMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnCopyData(WPARAM wParam, LPARAM lParam) override;

  // The menu button's command: the main menu at the cursor.
  bool ShowMainMenu(SOUI::EventArgs* evt);
  void OpenFeedback();
  // With a user id the page opens through the account site's login.
  void OpenWebPage(const std::wstring& url);
  // The manual check; its result (the updater started).
  bool CheckUpdateNow();
  // The silent check, then WM_CLOSE or WM_UPDATE_CHECKED to the main window.
  void RunStartupChecks();

  SOUI::SImageWndEx* GetHeadImage() const { return headImage_; }

 private:
  SOUI::SImageWndEx* headImage_ = nullptr;
  SOUI::SWindow* menuButton_ = nullptr;
};

// {"url":..,"u_id":..} with both values escaped as JSON strings.
std::wstring MakeLoginJson(const std::wstring& url, const std::wstring& userId);
