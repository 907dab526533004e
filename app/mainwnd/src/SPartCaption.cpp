/*
 * Runs the main window's caption strip. OnInit registers the host with the modal-dialog stack and
 * loads the account module from the config ini. It may also post WM_STARTUP_CHECKS, which returns
 * through OnUserMessage so the startup update check runs once the window is up. Choices from the
 * menu button come back to OnCommand, which opens the tutorial, the feedback page, an update check
 * or the about dialog. Pages for a signed-in user are wrapped in a login url whose payload
 * MakeLoginJson builds from escaped strings.
 */
#include "app/SPartCaption.h"

#include <cstdio>

#include "app/ModalDlgStack.h"
#include "app/SDlgAboutUs.h"
#include "app/StartupSteps.h"
#include "app/UpdateCheck.h"
#include "controls/SImageWndEx.h"
#include "foundation/ProgramPaths.h"
#include "soui/SEventSet.h"
#include "soui/controls/SMenu.h"
#include "vendor/AccountModule.h"
#include "win32/windowing.h"

namespace {

std::wstring Setting(const wchar_t* key) { return AccountModule::Instance()->GetConfig()->GetValue(key); }

void AppendJsonString(std::wstring& out, const std::wstring& value) {
  out += L'"';
  for (wchar_t c : value) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\b': out += L"\\b"; break;
      case L'\f': out += L"\\f"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default:
        if (static_cast<uint32_t>(c) < 0x20) {
          wchar_t escaped[8];
          // Eight wide characters hold the six of the escape plus the terminator.
          std::swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += L'"';
}

}  // namespace

std::wstring MakeLoginJson(const std::wstring& url, const std::wstring& userId) {
  // A url of a"b and a user id of 7 give {"url":"a\"b","u_id":"7"}.
  std::wstring json = L"{\"url\":";
  AppendJsonString(json, url);
  json += L",\"u_id\":";
  AppendJsonString(json, userId);
  json += L'}';
  return json;
}

void SPartCaption::OnInit() {
  CModalDlgStack::Instance()->AddOwner(GetHostHwnd());
  headImage_ = FindChildByName2<SOUI::SImageWndEx>(L"img_head");
  menuButton_ = FindChildByName(L"btn_menu");
  if (menuButton_)
    menuButton_->subscribeEvent(SOUI::EVT_CMD, SOUI::MemberFunctionSlot<SPartCaption>(&SPartCaption::ShowMainMenu, this));

  AccountModule* account = AccountModule::Instance();
  account->Load(GetConfigIniPath().c_str());
  account->GetConfig()->SetProductPageUrl(Setting(L"ProductPageUrl").c_str());

  const int32_t value = account->GetWebHelper()->GetStartupValue(0);
  // Handled once the main window's loop runs, after it has been shown.
  if (account->GetConfig()->WantsStartupChecks(value)) ::PostMessageW(GetHostHwnd(), WM_STARTUP_CHECKS, 0, 0);
}

void SPartCaption::OnCommand(UINT notifyCode, UINT id, LPARAM) {
  // Only commands with notify code 0, the code menus send, are acted on.
  if (notifyCode != 0) return;
  switch (id) {
    case kMenuTutorial: {
      std::wstring url = Setting(L"jcurl");
      // When the "jcurl" setting is empty, the url falls back to the product page url with
      // "/jiaocheng" appended.
      if (url.empty()) url = std::wstring(AccountModule::Instance()->GetConfig()->GetProductPageUrl()) + L"/jiaocheng";
      OpenWebAddress(nullptr, url);
      break;
    }
    case kMenuFeedback:
      OpenFeedback();
      break;
    case kMenuCheckUpdate:
      // Whatever the result, the main window stays open.
      CheckUpdateNow();
      break;
    case kMenuAbout: {
      SDlgAboutUs about;
      // The dialog is owned by the modal stack's top window, so it sits over any dialog already
      // open.
      about.DoModal(CModalDlgStack::Instance()->GetTopWindow());
      break;
    }
    default:
      break;
  }
}

LRESULT SPartCaption::OnUserMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_STARTUP_CHECKS) {
    RunStartupChecks();
  } else if (msg == WM_ASYNC_IMAGE) {
    // The async image message goes to the head image control; without that child it is dropped.
    if (headImage_) headImage_->SSendMessage(msg, wParam, lParam);
  }
  return 0;
}

void SPartCaption::OnCopyData(WPARAM, LPARAM) {
  // The caption acts on no copy-data command.
}

bool SPartCaption::ShowMainMenu(SOUI::EventArgs*) {
  POINT pt{0, 0};
  GetCursorPos(&pt);
  SOUI::SMenu menu;
  // If the menu layout cannot be loaded, the click still counts as handled and nothing pops up.
  if (!menu.LoadMenu(L"menu", L"SMENU")) return true;
  menu.AppendMenu(MF_STRING, kMenuTutorial, L"软件教程");
  menu.AppendMenu(MF_STRING, kMenuCheckUpdate, L"检查更新");
  menu.AppendMenu(MF_STRING, kMenuFeedback, L"问题反馈");
  menu.AppendMenu(MF_STRING, kMenuAbout, L"关于我们");
  // The choice reaches the main window as WM_COMMAND and comes back through
  // the part fan-out to OnCommand.
  menu.TrackPopupMenu(0, pt.x, pt.y, GetHostHwnd(), nullptr, 100);
  return true;
}

void SPartCaption::OpenFeedback() {
  std::wstring url = Setting(L"squrl");
  if (url.empty()) url = Setting(L"CommunityUrl");
  // If both settings are empty, OpenWebPage falls back to "CommunityUrl" once more.
  OpenWebPage(url);
}

void SPartCaption::OpenWebPage(const std::wstring& page) {
  AccountModule* account = AccountModule::Instance();
  const std::wstring userId = account->GetUser()->GetUserId();
  std::wstring url = page.empty() ? Setting(L"CommunityUrl") : page;
  // Only a signed-in user (a non-empty id) gets the login wrapper; otherwise the page opens as
  // given.
  if (!userId.empty()) {
    // A "LoginSourceKey" of abc gives the path Index/UserLogin/abc?.
    const std::wstring path = L"Index/UserLogin/" + Setting(L"LoginSourceKey") + L"?";
    url = account->GetWebHelper()->MakeLoginUrl(MakeLoginJson(url, userId).c_str(), path.c_str(),
                                                Setting(L"AccountSiteRoot").c_str());
  }
  OpenWebAddress(GetHostHwnd(), url);
}

// A manual check with the desktop as parent; OnCommand ignores the result.
bool SPartCaption::CheckUpdateNow() { return CheckForUpdate(GetDesktopWindow(), true); }

void SPartCaption::RunStartupChecks() {
  // When CheckForUpdate returns true, the main window is closed; otherwise it is told through
  // WM_UPDATE_CHECKED that the check is done.
  const bool launched = CheckForUpdate(GetDesktopWindow(), false);
  ::PostMessageW(GetHostHwnd(), launched ? WM_CLOSE : WM_UPDATE_CHECKED, 0, 0);
}
