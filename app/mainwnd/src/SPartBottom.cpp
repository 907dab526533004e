/*
 * Runs the main window's bottom strip. OnInit sets up the advert web view first, then finds the
 * website, customer-service and update buttons and the version label, and subscribes a command
 * handler for each one the layout provides. The update button shows only when the configured
 * latest version compares at or above this build's code. Its click posts the same check-update
 * command that the caption's menu uses. OnCopyData runs script in the advert view held by
 * advertise_, which also calls OnBeforeAdClick before an ad is followed.
 */
#include "app/SPartBottom.h"

#include "app/ProgramVersion.h"
#include "app/SPartCaption.h"
#include "app/SingleInstance.h"
#include "app/StartupSteps.h"
#include "controls/SWkeWebkit.h"
#include "wke/WkeLoader.h"
#include "foundation/CopyData.h"
#include "soui/SEventSet.h"
#include "vendor/AccountModule.h"
#include "win32/chars.h"
#include "win32/messages.h"

namespace {

constexpr int32_t kRunScriptCommand = 5;

std::wstring Setting(const wchar_t* key) { return AccountModule::Instance()->GetConfig()->GetValue(key); }

}  // namespace

// StrCmpW compares the two as text, not as numbers, and an equal version also shows the button.
bool ShowsUpdateButton(const wchar_t* latestVersion) { return StrCmpW(latestVersion, PROGRAM_VERSION_CODE) >= 0; }

SPartBottom::SPartBottom(SOUI::SHostWnd* hostDialog, SOUI::SCtrlPart* partWindow)
    : ISCtrlPartHandler(hostDialog, partWindow) {}

void SPartBottom::OnInit() {
  InitAdvert();
  btnWeb_ = FindChildByName(L"btn_web");
  btnCustomer_ = FindChildByName(L"btn_customer");
  btnUpdate_ = FindChildByName(L"btn_update");
  version_ = FindChildByName(L"version");
  using Slot = SOUI::MemberFunctionSlot<SPartBottom>;
  // Each child is optional in the layout, so a missing one simply gets no handler.
  if (btnWeb_) btnWeb_->subscribeEvent(SOUI::EVT_CMD, Slot(&SPartBottom::OnBtnWeb, this));
  if (btnCustomer_) btnCustomer_->subscribeEvent(SOUI::EVT_CMD, Slot(&SPartBottom::OnBtnCustomer, this));
  if (btnUpdate_) btnUpdate_->subscribeEvent(SOUI::EVT_CMD, Slot(&SPartBottom::OnBtnUpdate, this));
  if (btnUpdate_)
    btnUpdate_->SetVisible(ShowsUpdateButton(AccountModule::Instance()->GetConfig()->GetLatestVersion()), FALSE);
  // The temporary string lives to the end of the full expression, so its c_str stays valid for the
  // call.
  if (version_) version_->SetWindowText((std::wstring(L"版本：v") + PROGRAM_VERSION_TEXT).c_str());
}

void SPartBottom::InitAdvert() {
  adView_ = FindChildByName2<SOUI::SWkeWebkit>(L"ui_ad");
  AccountModule* account = AccountModule::Instance();
  // With no view, or with ads off, the view keeps the url its layout gave; advertise_ is set up
  // either way, possibly with a null view.
  if (adView_ && account->GetConfig()->IsAdEnabled()) {
    const std::wstring url = account->GetWebHelper()->MakeAdPageUrl(L"Index/advertising?");
    adView_->SetAttribute(L"url", url.c_str(), FALSE);
  }
  advertise_.SetWebView(adView_);
  advertise_.SetHostWnd(GetHostHwnd());
  advertise_.SetAdUI(this);
  advertise_.BindJs();
}

void SPartBottom::OnCopyData(WPARAM, LPARAM lParam) {
  // Copy-data is only ever sent (never posted) and only inside this process,
  // so the record and its script live while this runs. Check all the rest.
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // The size must match the record exactly, so a record of any other size is dropped.
  if (!cds || cds->cbData != kPartCopyDataSize || !cds->lpData) return;
  const auto* record = static_cast<const PartCopyData*>(cds->lpData);
  if (record->command != kRunScriptCommand || !record->script) return;
  SOUI::SWkeWebkit* view = advertise_.GetWebView();
  wkeWebView webView = view ? view->GetWebView() : nullptr;
  // Script runs only when a view exists and the wke entry point is not null.
  if (!webView || !wke::wkeRunJSW) return;
  wke::wkeRunJSW(webView, record->script);
}

void SPartBottom::OnBeforeAdClick(CBLLAdvertiseUI* client) {
  if (client && client->GetManager()) client->GetManager()->SetUserId(AccountModule::Instance()->GetUser()->GetUserId());
}

bool SPartBottom::OnBtnWeb(SOUI::EventArgs*) {
  OpenWebAddress(GetHostHwnd(), AccountModule::Instance()->GetConfig()->GetSiteUrl());
  return true;
}

// The service page's result is returned as the handled flag.
bool SPartBottom::OnBtnCustomer(SOUI::EventArgs*) {
  return AccountModule::Instance()->GetWebHelper()->OpenServicePage(MAIN_WND_TITLE, L"pc_button", 0,
                                                                    Setting(L"AccountSiteRoot").c_str());
}

bool SPartBottom::OnBtnUpdate(SOUI::EventArgs*) {
  ::PostMessageW(GetHostHwnd(), WM_COMMAND, kMenuCheckUpdate, 0);
  return true;
}
