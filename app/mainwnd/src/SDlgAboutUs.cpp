#include "app/SDlgAboutUs.h"

#include "app/ProgramVersion.h"
#include "app/SingleInstance.h"
#include "soui/controls/SCommonControls.h"
#include "vendor/AccountModule.h"

BOOL SDlgAboutUs::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                       DWORD) {
  if (uMsg == WM_INITDIALOG) {
    lResult = OnInitDialog();
    return TRUE;
  }
  if (uMsg == WM_CLOSE) {
    EndDialog(IDCLOSE);
    lResult = 0;
    return TRUE;
  }
  return HandleMessage(hWnd, uMsg, wParam, lParam, lResult);
}

LRESULT SDlgAboutUs::OnInitDialog() {
  SOUI::SWindow* version = FindChildByName(L"version");
  SOUI::SWindow* company = FindChildByName(L"company");
  auto* website = FindChildByName2<SOUI::SLink>(L"website");
  AccountModule* account = AccountModule::Instance();
  if (version) version->SetWindowText(L"v " PROGRAM_VERSION_TEXT);
  if (website) {
    // The link opens its address through the shell, which opens web pages only.
    const SOUI::SStringW address = account->GetConfig()->GetSiteUrl();
    website->SetWindowText(address.c_str());
    website->SetAttribute(L"href", address.c_str(), FALSE);
  }
  if (company) company->SetWindowText(account->GetConfig()->GetValue(L"CompanyName"));
  return 1;
}

void SDlgAboutUs::OnCustomer() {
  AccountModule* account = AccountModule::Instance();
  const SOUI::SStringW root = account->GetConfig()->GetValue(L"AccountSiteRoot");
  account->GetWebHelper()->OpenServicePage(MAIN_WND_TITLE, L"pc_menu", 0, root.c_str());
}
