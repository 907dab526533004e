// The caption bar: the main menu's items in order and their actions through
// real clicks, the pages it opens (web addresses only, with the login
// redirect and escaped JSON), the update check from the menu and after
// start, and the about dialog over the disabled main window.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "MainWndFixture.h"
#include "app/ModalDlgStack.h"
#include "app/TipDialog.h"
#include "app/SPartCaption.h"
#include "app/dialogs_testing.h"
#include "controls/SImageWndEx.h"
#include "soui/controls/SCommonControls.h"
#include "vendor/AccountModule.h"
#include "win32/modules.h"
#include "win32/win32_testing.h"

namespace apptest {
namespace {

// Steps played one per timer tick while nested loops (menu, dialog) run;
// a step that returns false is tried again on the next tick.
std::deque<std::function<bool()>> g_steps;
// Timer messages are dispatched by any running loop, including those of an open menu or a modal
// dialog, so steps run while a SendMessage is still blocked. A step is popped only when it returns
// true.
void CALLBACK PlaySteps(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_steps.empty() && g_steps.front()()) g_steps.pop_front();
}

// A click in the middle of a control of a host window.
void ClickOn(SOUI::SHostWnd* host, const wchar_t* name) { InjectClick(host->m_hWnd, host->FindChildByName(name)); }
std::wstring TextIn(SOUI::SHostWnd* host, const wchar_t* name) {
  SOUI::SWindow* w = host->FindChildByName(name);
  return w ? std::wstring(w->GetWindowText().c_str()) : std::wstring(L"<none>");
}
// Reads the host object from the window's user data; a null window gives null.
SOUI::SHostWnd* HostOf(HWND hwnd) {
  return hwnd ? reinterpret_cast<SOUI::SHostWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

class CaptionTest : public MainWndTest {
 protected:
  // The recorder and tip dialog calls are cleared after start-up, so each test sees only what it
  // caused.
  void SetUp() override {
    MainWndTest::SetUp();
    PumpPending();  // the start-up check (versions equal: it only posts its end)
    launcher.launches.clear();
    TakeTipDialogCalls();
    timer = SetTimer(nullptr, 0, 10, &PlaySteps);
  }
  // The timer is killed and the steps cleared first, so no step runs during the base TearDown; the
  // account values set by Set are reset for the next test.
  void TearDown() override {
    KillTimer(nullptr, timer);
    g_steps.clear();
    SetMessageBoxScript({});
    TakeTipDialogCalls();
    MainWndTest::TearDown();
    AccountModule::Instance()->Reset();
    AccountModule::Instance()->SetPageOpener(nullptr);
  }
  static void Set(const wchar_t* key, const wchar_t* value) { AccountModule::Instance()->SetValue(key, value); }
  SPartCaption* Caption() { return main->GetCaptionPart(); }
  // Opens the main menu with a click on its button and clicks item `index`
  // (items are 30 px high under a 1-px border) once the menu runs.
  void ChooseFromMenu(int index) {
    // Pushed to the front, so the menu click runs before steps queued earlier. In the first test,
    // the about-dialog step queued before ChooseFromMenu(3) waits behind it.
    g_steps.push_front([index] {
      HWND menu = GetCapture();  // the open menu holds the mouse
      if (!menu) return false;
      // Index 2 gives y = 1 + 60 + 15 = 76, the middle of the third item.
      InjectClickAt(menu, POINT{20, 1 + 30 * index + 15});
      return true;
    });
    ClickOn(main, L"btn_menu");
    // A failed ASSERT here returns only from this helper; the test body goes on.
    ASSERT_TRUE(PumpUntil([] { return g_steps.empty(); }));
    PumpPending();
  }
  // Each launch should have exactly two arguments; only the xdg-open ones count as opened
  // addresses.
  std::vector<std::string> Opened() {
    std::vector<std::string> urls;
    for (const auto& argv : launcher.launches) {
      EXPECT_EQ(2u, argv.size());
      if (argv.size() == 2 && argv[0] == "xdg-open") urls.push_back(argv[1]);
    }
    return urls;
  }

  UINT_PTR timer = 0;
};

TEST_F(CaptionTest, MenuItemsInOrderTutorialUpdateFeedbackAbout) {
  Set(L"ProductPageUrl", L"https://www.example.org/zoomdeck");
  Set(L"CommunityUrl", L"https://www.example.org/community");

  ChooseFromMenu(0);
  // With no jcurl set, the tutorial opens the product page address plus "/jiaocheng".
  EXPECT_EQ(std::vector<std::string>{"https://www.example.org/zoomdeck/jiaocheng"}, Opened());

  launcher.launches.clear();
  SetMessageBoxScript({1});
  ChooseFromMenu(1);
  const auto boxes = TakeTipDialogCalls();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(std::wstring(L"当前已是最新版！"), boxes[0].line1);
  EXPECT_TRUE(launcher.launches.empty());

  ChooseFromMenu(2);
  EXPECT_EQ(std::vector<std::string>{"https://www.example.org/community"}, Opened());

  launcher.launches.clear();
  bool sawAbout = false;
  // Waits until the about dialog is visible; it runs modally inside the menu command.
  g_steps.push_back([&] {
    SOUI::SHostWnd* about = HostOf(FindWindowW(L"SOUIHOST", L"关于我们"));
    if (!about || !about->IsWindowVisible()) return false;
    sawAbout = true;
    ClickOn(about, L"btn_close");
    return true;
  });
  ChooseFromMenu(3);
  ASSERT_TRUE(PumpUntil([] { return g_steps.empty(); }));
  EXPECT_TRUE(sawAbout);
  EXPECT_TRUE(main->IsWindow());
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(CaptionTest, CancellingTheMenuDoesNothing) {
  g_steps.push_back([] {
    HWND menu = GetCapture();
    if (!menu) return false;
    InjectClickAt(menu, POINT{-50, -50});
    return true;
  });
  ClickOn(main, L"btn_menu");
  ASSERT_TRUE(PumpUntil([] { return g_steps.empty(); }));
  PumpPending();
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_TRUE(TakeTipDialogCalls().empty());
}

TEST_F(CaptionTest, TutorialAndFeedbackOpenOnlyWebAddresses) {
  struct Case {
    const wchar_t* jcurl;
    const wchar_t* squrl;
    std::vector<std::string> opened;
  };
  // Set addresses open as given; empty ones fall back to built-in addresses; paths, file: and
  // javascript: addresses and bare program names open nothing.
  const std::vector<Case> cases = {
      {L"https://help.example.org/t", L"http://fb.example.org/f", {"https://help.example.org/t", "http://fb.example.org/f"}},
      {L"", L"", {"https://www.orvalo.com/zoomdeck/jiaocheng", "https://www.orvalo.com/community"}},
      {L"/usr/bin/xterm", L"file:///etc/passwd", {}},
      {L"javascript:alert(1)", L"Varnup.exe", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.jcurl)));
    Set(L"jcurl", c.jcurl);
    Set(L"squrl", c.squrl);
    launcher.launches.clear();
    // SendMessage runs the handler synchronously, so Opened sees its launches at once.
    main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuTutorial, 0), 0);
    main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuFeedback, 0), 0);
    EXPECT_EQ(c.opened, Opened());
  }
  // Other notify codes are not menu commands.
  launcher.launches.clear();
  Set(L"jcurl", L"https://help.example.org/t");
  main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuTutorial, 1), 0);
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(CaptionTest, WithAUserIdThePageOpensThroughTheLoginWithEscapedJson) {
  // A quote, a backslash and a newline in both values exercise the JSON escaping.
  Set(L"squrl", L"https://fb.example.org/a?q=\"x\"\\y");
  Set(L"UserId", L"u\"7\n");
  main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuFeedback, 0), 0);
  // Quote becomes \", backslash becomes \\, newline becomes \n.
  const std::wstring json = L"{\"url\":\"https://fb.example.org/a?q=\\\"x\\\"\\\\y\",\"u_id\":\"u\\\"7\\n\"}";
  EXPECT_EQ(json, MakeLoginJson(L"https://fb.example.org/a?q=\"x\"\\y", L"u\"7\n"));
  AccountModule* a = AccountModule::Instance();
  const std::wstring expected = a->GetWebHelper()->MakeLoginUrl(
      json.c_str(), (L"Index/UserLogin/" + std::wstring(a->GetConfig()->GetValue(L"LoginSourceKey")) + L"?").c_str(),
      a->GetConfig()->GetValue(L"AccountSiteRoot"));
  // The launcher receives the login address as a narrow string.
  EXPECT_EQ(std::vector<std::string>{std::filesystem::path(expected).string()}, Opened());
  EXPECT_EQ(L"{\"url\":\"a\\u0001\\t\",\"u_id\":\"\"}", MakeLoginJson(L"a\x01\t", L""));
}

TEST_F(CaptionTest, StartupCheckClosesTheMainWindowOnlyWhenTheUpdaterStarted) {
  // The updater lies in the program folder, which start-up makes current.
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(ProgramFolder());
  // Nothing newer: 1147 is posted, the window stays.
  main->SendMessage(WM_STARTUP_CHECKS, 0, 0);
  MSG msg;
  // PM_REMOVE, so this message does not show up in later checks.
  EXPECT_TRUE(PeekMessageW(&msg, main->m_hWnd, WM_UPDATE_CHECKED, WM_UPDATE_CHECKED, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(&msg, main->m_hWnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
  // The manual check never closes the window, even when it starts the updater.
  Set(L"LatestVersion", L"427");
  SetMessageBoxScript({1, 1});
  main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuCheckUpdate, 0), 0);
  ASSERT_EQ(1u, launcher.launches.size());
  // The updater is started from the program folder.
  EXPECT_EQ(ProgramFolder() + "/Varnup", launcher.launches[0][0]);
  EXPECT_FALSE(PeekMessageW(&msg, main->m_hWnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
  // The silent one does: WM_CLOSE reaches the main window.
  main->SendMessage(WM_STARTUP_CHECKS, 0, 0);
  EXPECT_EQ(2u, launcher.launches.size());
  // PM_NOREMOVE leaves WM_CLOSE queued, so PumpPending can dispatch it and destroy the window.
  EXPECT_TRUE(PeekMessageW(&msg, main->m_hWnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
  // The silent check ends by closing instead of posting its end notice.
  EXPECT_FALSE(PeekMessageW(&msg, main->m_hWnd, WM_UPDATE_CHECKED, WM_UPDATE_CHECKED, PM_NOREMOVE));
  PumpPending();
  EXPECT_FALSE(main->IsWindow());
  std::filesystem::current_path(old);
}

TEST_F(CaptionTest, AboutDialogShowsVersionSiteAndCompanyOverTheDisabledMainWindow) {
  Set(L"SiteUrl", L"https://www.example.org/");
  Set(L"CompanyName", L"Example Pictures Ltd.");
  struct Seen {
    std::wstring version, site, href, company;
    bool mainEnabled = true;
  } seen;
  int runs = 0;
  // Static, so the capture-free opener can count without capturing anything.
  static int opened;
  opened = 0;
  AccountModule::Instance()->SetPageOpener([](const wchar_t*) {
    ++opened;
    return true;
  });
  const int& serviceOpened = opened;
  // Each run: look, press "点击联系客服" (the dialog stays), then close it one way.
  auto look = [&](std::function<void(SOUI::SHostWnd*)> close) {
    // close is copied in because look's parameter is gone by the time the steps run; seen and runs
    // live for the whole test.
    g_steps.push_back([&, close] {
      SOUI::SHostWnd* about = HostOf(FindWindowW(L"SOUIHOST", L"关于我们"));
      if (!about || !about->IsWindowVisible()) return false;
      seen.version = TextIn(about, L"version");
      seen.site = TextIn(about, L"website");
      if (auto* link = about->FindChildByName2<SOUI::SLink>(L"website")) seen.href = link->GetHref().c_str();
      seen.company = TextIn(about, L"company");
      seen.mainEnabled = IsWindowEnabled(main->m_hWnd);
      ClickOn(about, L"customer");
      return true;
    });
    g_steps.push_back([&, close] {
      SOUI::SHostWnd* about = HostOf(FindWindowW(L"SOUIHOST", L"关于我们"));
      if (!about) return false;
      EXPECT_TRUE(about->IsWindowVisible()) << "customer service leaves the dialog open";
      close(about);
      ++runs;
      return true;
    });
  };
  // "确定" (the second "btn_close", bottom right), the caption's close button, WM_CLOSE.
  look([](SOUI::SHostWnd* about) { InjectClickAt(about->m_hWnd, POINT{460 - 80, 278 - 37}); });
  look([](SOUI::SHostWnd* about) { InjectClickAt(about->m_hWnd, POINT{460 - 22, 20}); });
  look([](SOUI::SHostWnd* about) { ::PostMessageW(about->m_hWnd, WM_CLOSE, 0, 0); });
  for (int i = 0; i < 3; ++i) {
    // Returns only after the dialog closes, so runs equals i + 1 here, and the main window,
    // disabled while the dialog was open, is enabled again.
    main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuAbout, 0), 0);
    EXPECT_EQ(i + 1, runs);
    EXPECT_EQ(L"v 4.2.6", seen.version);
    EXPECT_EQ(L"https://www.example.org/", seen.site);
    EXPECT_EQ(L"", seen.href) << "the dialog opens the address itself, after checking it";
    EXPECT_EQ(L"Example Pictures Ltd.", seen.company);
    EXPECT_FALSE(seen.mainEnabled);
    EXPECT_TRUE(IsWindowEnabled(main->m_hWnd));
  }
  EXPECT_TRUE(g_steps.empty());
  EXPECT_EQ(3, serviceOpened) << "customer service opened each time";
  // Closing in each of the three ways leaves nothing on the modal stack.
  EXPECT_TRUE(CModalDlgStack::Instance()->IsEmpty());
}

TEST_F(CaptionTest, TheImageNoticeReachesTheHeadImageWhichRepaints) {
  SOUI::SImageWndEx* head = Caption()->GetHeadImage();
  ASSERT_NE(nullptr, head) << "the caption's head image is an image window";
  PumpPending();
  // Cleared, so only the repaint caused by the notice counts.
  main->ClearDirty();
  main->SendMessage(WM_ASYNC_IMAGE, 0, 0);
  ASSERT_TRUE(main->HasDirty());
  const RECT dirty = main->GetDirtyRect(), rc = head->GetWindowRect();
  // The dirty rectangle must cover the whole head image.
  EXPECT_TRUE(dirty.left <= rc.left && dirty.top <= rc.top && dirty.right >= rc.right && dirty.bottom >= rc.bottom);
}

TEST_F(CaptionTest, TheAboutDialogsSiteLinkOpensOnlyWebAddresses) {
  // A bare name would be a program of the program folder, which start-up makes current.
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(ProgramFolder());
  struct Case {
    const wchar_t* site;
    std::vector<std::vector<std::string>> launches;
  };
  // Only http and https addresses, in either case, open, and always through xdg-open.
  const std::vector<Case> cases = {
      {L"https://www.example.org/", {{"xdg-open", "https://www.example.org/"}}},
      {L"HTTP://www.example.org/a", {{"xdg-open", "HTTP://www.example.org/a"}}},
      {L"/etc/passwd", {}},
      {L"Varnup", {}},
      {L"Varnup.exe", {}},
      {L"file:///etc/passwd", {}},
      {L"javascript:alert(1)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.site)));
    Set(L"SiteUrl", c.site);
    launcher.launches.clear();
    bool clicked = false;
    g_steps.push_back([&] {
      SOUI::SHostWnd* about = HostOf(FindWindowW(L"SOUIHOST", L"关于我们"));
      if (!about || !about->IsWindowVisible()) return false;
      ClickOn(about, L"website");
      clicked = true;
      ::PostMessageW(about->m_hWnd, WM_CLOSE, 0, 0);
      return true;
    });
    main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuAbout, 0), 0);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(c.launches, launcher.launches);
  }
  std::filesystem::current_path(old);
}

TEST_F(CaptionTest, AnEmptySiteAddressLeavesTheLinkEmpty) {
  Set(L"SiteUrl", L"");
  // "?" remains if the step never ran.
  std::wstring site = L"?";
  g_steps.push_back([&] {
    SOUI::SHostWnd* about = HostOf(FindWindowW(L"SOUIHOST", L"关于我们"));
    if (!about || !about->IsWindowVisible()) return false;
    site = TextIn(about, L"website");
    ::PostMessageW(about->m_hWnd, WM_CLOSE, 0, 0);
    return true;
  });
  main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuAbout, 0), 0);
  EXPECT_EQ(L"", site);
}

}  // namespace
}  // namespace apptest
