// The bottom bar of the real main window: its three buttons clicked with
// injected input, the update button's visibility, the version text, the
// advertising page, and the scripts that reach the advertising view as
// copy-data through the main window, from this thread and from the module's.
#include <string>
#include <vector>

#include "MainWndFixture.h"
#include "app/TipDialog.h"
#include "app/SPartBottom.h"
#include "app/StartupSteps.h"
#include "app/dialogs_testing.h"
#include "controls/SWkeWebkit.h"
#include "win32/win32_testing.h"
#include "wke/WkeLoader.h"
#include "foundation/CopyData.h"
#include "vendor/AccountModule.h"
#include "win32/drivers.h"
#include "win32/messages.h"
#include "../support/fake_wke.h"

using namespace apptest;

namespace {

std::string EngineLog() { return fakewke::Log(FAKE_WKE_FULL); }
void ClearEngineLog() { fakewke::ClearLog(FAKE_WKE_FULL); }

bool OpenPage(const wchar_t* url) { return OpenWebAddress(nullptr, url ? url : L""); }

class BottomBarTest : public MainWndTest {
 protected:
  static void SetUpTestSuite() {
    MainWndTest::SetUpTestSuite();
    ASSERT_TRUE(LoadWebEngineModule(fakewke::Wide(FAKE_WKE_FULL).c_str()));
  }
  void SetUp() override {
    AccountModule::Instance()->Reset();
    AccountModule::Instance()->SetPageOpener(&OpenPage);
    ClearEngineLog();
    MainWndTest::SetUp();
    PumpPending();  // the silent check after start: versions equal, nothing shown
    TakeTipDialogCalls();
  }
  // A press and release on the control, served as the window system delivers them.
  void ClickOn(const wchar_t* name) {
    PumpPending();
    InjectClick(main->m_hWnd, Find(name));
    PumpPending();
  }
  void TearDown() override {
    MainWndTest::TearDown();
    fakewke::Forget(FAKE_WKE_FULL);
    AccountModule::Instance()->Reset();
  }
  // config.ini: no silent update check after start (its boxes are the
  // caption's), then `lines`.
  void Configure(const std::string& lines) { home.WriteConfig("[Lumivex]\nStartupChecks=0\n" + lines); }
  // A new main window over config.ini as it is now.
  void Reopen() {
    CMainDlg::DeleteInstance();
    PumpPending();
    main = CMainDlg::GetInstance();
    ASSERT_TRUE(main->IsWindow());
  }
  LRESULT SendRecord(const PartCopyData* record, DWORD size) {
    COPYDATASTRUCT cds{0, size, const_cast<PartCopyData*>(record)};
    return SendMessageW(main->m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  }
  // The advertising module's browser.
  BrowserRecorder browser;
};

TEST_F(BottomBarTest, TheButtonsOpenTheSiteTheServicePageAndRunTheMenusUpdateCheck) {
  ClickOn(L"btn_web");
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0], (std::vector<std::string>{"xdg-open", "https://www.orvalo.com"}));

  ClickOn(L"btn_customer");
  ASSERT_EQ(launcher.launches.size(), 2u);
  EXPECT_EQ(launcher.launches[1][1],
            "https://user.orvalo.com/Index/service?product=Orvalo%E5%9B%BE%E7%89%87%E6%97%A0%E6%8D%9F%E6%94%BE%E5%A4%A7"
            "%E5%99%A8&tag=pc_button&uid=");

  // The update button is the menu's "检查更新" (WM_COMMAND 4 through the caption
  // bar): up to date, it says so, and the main window stays.
  ASSERT_TRUE(Find(L"btn_update")->IsVisible(TRUE));
  SetMessageBoxScript({1});
  ClickOn(L"btn_update");
  PumpPending();
  const auto boxes = TakeTipDialogCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, L"当前已是最新版！");
  EXPECT_EQ(launcher.launches.size(), 2u);
  EXPECT_TRUE(main->IsWindow());
}

TEST_F(BottomBarTest, TheUpdateButtonAsksForTheCheckWithTheMenusCommand) {
  PumpPending();
  InjectClick(main->m_hWnd, Find(L"btn_update"));
  // Served up to the command the button posts, which stays in the queue.
  MSG msg{};
  for (int i = 0; i < 8 && !PeekMessageW(&msg, main->m_hWnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE); ++i) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  ASSERT_TRUE(PeekMessageW(&msg, main->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 4u);
  EXPECT_EQ(msg.lParam, 0);
}

TEST_F(BottomBarTest, TheUpdateButtonShowsWhenTheLatestVersionIsNotLowerAndTheVersionTextIsFixed) {
  struct Case {
    const char* latest;
    bool shown;
  } cases[] = {{"426", true}, {"425", false}, {"", false}, {"427", true}, {"4259", false}};
  for (const Case& c : cases) {
    Configure(std::string("LatestVersion=") + c.latest + "\n");
    Reopen();
    SOUI::SWindow* button = Find(L"btn_update");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->IsVisible(FALSE) != FALSE, c.shown) << c.latest;
    EXPECT_EQ(TextOf(L"version"), L"版本：v4.2.6");
  }
}

TEST_F(BottomBarTest, TheAdvertisingPageLoadsOnlyWhenEnabledButAdClickIsAlwaysBound) {
  ASSERT_NE(main->GetBottomPart()->GetAdView(), nullptr);
  EXPECT_EQ(EngineLog().find("wkeLoadURL https://ad."), std::string::npos);
  EXPECT_NE(EngineLog().find("wkeJsBindFunction(adClick,3);"), std::string::npos);

  Configure("AdEnabled=1\n");
  ClearEngineLog();
  Reopen();
  const std::string log = EngineLog();
  EXPECT_NE(log.find("wkeLoadURL https://ad.orvalo.com/Index/advertising?uid=&mcode="), std::string::npos) << log;
  EXPECT_LT(log.find("wkeLoadURL https://ad."), log.find("wkeJsBindFunction(adClick,3);"));
}

PartCopyData RunScriptRecord(const wchar_t* script) {
  PartCopyData record;
  record.command = 5;
  record.script = script;
  return record;
}

TEST_F(BottomBarTest, OnlyARunScriptRecordOfTheRightSizeRunsInTheAdvertisingView) {
  const PartCopyData record = RunScriptRecord(L"adStatus('x')");
  ClearEngineLog();
  SendRecord(&record, kPartCopyDataSize);
  EXPECT_EQ(EngineLog(), "wkeRunJSW(view,adStatus('x'));");

  ClearEngineLog();
  PartCopyData other = record;
  other.command = 6;
  SendRecord(&other, kPartCopyDataSize);
  SendRecord(&record, kPartCopyDataSize - 1);
  SendRecord(&record, 528 == kPartCopyDataSize ? 1056 : 528);  // the other platform's size
  SendRecord(nullptr, kPartCopyDataSize);
  const PartCopyData noScript = RunScriptRecord(nullptr);
  SendRecord(&noScript, kPartCopyDataSize);
  EXPECT_EQ(EngineLog(), "");
}

TEST_F(BottomBarTest, AStatusFromTheModulesThreadRunsInTheViewBeforeItsSendReturns) {
  ClearEngineLog();
  const jsValue result = fakewke::PageCallsAdClick(FAKE_WKE_FULL, L"https://shop.example/p", L"banner", L"");
  EXPECT_EQ(result, 7);  // the engine's undefined
  ASSERT_TRUE(PumpUntil([] { return EngineLog().find("wkeRunJSW") != std::string::npos; }));
  EXPECT_EQ(EngineLog(), "wkeRunJSW(view,adStatus('opened'));");
  EXPECT_EQ(browser.Opened(), "https://shop.example/p\n");
}

TEST_F(BottomBarTest, WithoutAViewNothingRuns) {
  // A view that is gone: the record is taken and dropped.
  main->GetBottomPart()->GetAdvertiseClient().SetWebView(nullptr);
  const PartCopyData record = RunScriptRecord(L"adStatus('x')");
  ClearEngineLog();
  SendRecord(&record, kPartCopyDataSize);
  EXPECT_EQ(EngineLog(), "");
}

}  // namespace
