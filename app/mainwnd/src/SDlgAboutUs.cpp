/*
 * SDlgAboutUs is the about box. It answers WM_INITDIALOG by filling the version, site and company
 * texts from the account module's config. It ends itself on WM_CLOSE with IDCLOSE and passes every
 * other message on. The site and service-page actions read the same config when clicked.
 */
#include "app/SDlgAboutUs.h"

#include "app/ProgramVersion.h"
#include "app/SingleInstance.h"
#include "app/StartupSteps.h"
#include "soui/controls/SCommonControls.h"
#include "vendor/AccountModule.h"

BOOL SDlgAboutUs::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                       DWORD) {
  if (uMsg == WM_INITDIALOG) {
    // The returned 1 becomes the message result.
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
  // No "href": the link would hand any address to the shell, which opens
  // files and starts programs too. Its click opens the page (OnWebsite).
  if (website) website->SetWindowText(SOUI::SStringW(account->GetConfig()->GetSiteUrl()).c_str());
  if (company) company->SetWindowText(account->GetConfig()->GetValue(L"CompanyName"));
  // Returns 1 whether or not the named children were found.
  return 1;
}

void SDlgAboutUs::OnWebsite() {
  const wchar_t* address = AccountModule::Instance()->GetConfig()->GetSiteUrl();
  OpenWebAddress(m_hWnd, address ? address : L"");
}

void SDlgAboutUs::OnCustomer() {
  AccountModule* account = AccountModule::Instance();
  const SOUI::SStringW root = account->GetConfig()->GetValue(L"AccountSiteRoot");
  account->GetWebHelper()->OpenServicePage(MAIN_WND_TITLE, L"pc_menu", 0, root.c_str());
}
