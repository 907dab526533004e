// The bottom bar of the real main window over the real web engine module:
// the advertising page from a local server renders in the ad view, and a
// click on it reaches the advertising module, whose status comes back.
#include <glib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../support/fake_wke.h"
#include "../wkegtk/EngineOnDisplay.h"
#include "../wkegtk/PageServer.h"
#include "../wkegtk/ViewPixel.h"
#include "MainWndFixture.h"
#include "app/SPartBottom.h"
#include "controls/SWkeWebkit.h"
#include "wke/WkeLoader.h"
#include "vendor/AccountModule.h"

using namespace apptest;

namespace {

// The whole page is one link to a shop page; adStatus('opened') turns it green.
std::string AdPage(const std::string& shop) {
  return "<!doctype html><html><head><script>"
         "function adStatus(s){document.getElementById('ad').style.background=s==='opened'?'rgb(0,255,0)':'red';}"
         "</script></head><body style='margin:0'>"
         "<a id='ad' href='#' onclick=\"adClick('" + shop + "','banner','');return false\" "
         "style='display:block;position:fixed;left:0;top:0;right:0;bottom:0;background:rgb(0,0,255)'></a>"
         "</body></html>";
}

// The engine's loop and the window layer's messages, until done() holds.
template <class Pred>
bool PumpBoth(Pred done) {
  return PumpUntil([&] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return done();
  });
}

uint32_t Pixel(wkeWebView view, int x, int y) { return ViewPixel(view, x, y); }

class BottomBarEngineTest : public MainWndTest {
 protected:
  static void SetUpTestSuite() {
    MainWndTest::SetUpTestSuite();
    loaded_ = LoadEngineOnSharedDisplay();
  }
  void SetUp() override {
    if (!loaded_) GTEST_SKIP() << "no Xvfb or no engine module";
    AccountModule::Instance()->Reset();
    MainWndTest::SetUp();
  }
  void TearDown() override {
    if (!loaded_) return;
    MainWndTest::TearDown();
    AccountModule::Instance()->Reset();
  }

  // The main window made again with this advertising page root; its ad view
  // (null when it has none, or no engine view).
  SOUI::SWkeWebkit* ReopenWithAdPageRoot(const std::string& root) {
    home.WriteConfig("[Lumivex]\nStartupChecks=0\nAdEnabled=1\nAdPageRoot=" + root + "\n");
    CMainDlg::DeleteInstance();
    PumpPending();
    main = CMainDlg::GetInstance();
    if (!main->IsWindow()) return nullptr;
    SOUI::SWkeWebkit* ad = main->GetBottomPart()->GetAdView();
    return ad && ad->GetWebView() ? ad : nullptr;
  }

  static inline bool loaded_ = false;
  BrowserRecorder browser;  // the advertising module's browser
};

constexpr uint32_t kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

TEST_F(BottomBarEngineTest, TheConfiguredAdvertisingPageShowsAndItsClickReachesTheModule) {
  PageServer server(Pages{{"/shop", "shop"}});
  PageServer ads(Pages{{"/Index/advertising", AdPage(server.Url("/shop"))}});
  SOUI::SWkeWebkit* ad = ReopenWithAdPageRoot(ads.Url("/"));
  ASSERT_NE(ad, nullptr);
  const RECT rc = ad->GetWindowRect();
  ASSERT_GT(rc.right - rc.left, 4);
  ASSERT_GT(rc.bottom - rc.top, 4);
  const int cx = (rc.right - rc.left) / 2, cy = (rc.bottom - rc.top) / 2;
  ASSERT_TRUE(PumpBoth([&] { return Pixel(ad->GetWebView(), cx, cy) == kBlue; }));

  // A click on the control goes through the view to the page, whose adClick
  // reaches the module; its status runs back in the page.
  InjectClick(main->m_hWnd, ad);
  ASSERT_TRUE(PumpBoth([&] { return Pixel(ad->GetWebView(), cx, cy) == kGreen; }));
  EXPECT_EQ(browser.Opened(), server.Url("/shop") + "\n");
}

}  // namespace

namespace {

bool LoadFailed(wkeWebView view) {
  const std::string module = WKE_MODULE;
  HMODULE engine = LoadLibraryW(std::wstring(module.begin(), module.end()).c_str());
  auto failed = reinterpret_cast<bool (*)(wkeWebView)>(
      reinterpret_cast<void (*)()>(GetProcAddress(engine, "wkeIsLoadingFailed")));
  return failed && failed(view);
}

// Only web pages show in the banner: a local file as the advertising page
// leaves it empty.
TEST_F(BottomBarEngineTest, ALocalFileAsTheAdvertisingPageLeavesTheBannerEmpty) {
  TempDir pages;
  std::filesystem::create_directories(pages.path() + "/Index");
  pages.Write("Index/advertising", "<body style='margin:0;background:rgb(0,0,255)'>");
  SOUI::SWkeWebkit* ad = ReopenWithAdPageRoot("file://" + pages.path() + "/");
  ASSERT_NE(ad, nullptr);
  ASSERT_TRUE(PumpBoth([&] { return LoadFailed(ad->GetWebView()); }));
  const RECT rc = ad->GetWindowRect();
  EXPECT_EQ(Pixel(ad->GetWebView(), (rc.right - rc.left) / 2, (rc.bottom - rc.top) / 2), 0xFFFFFFFFu);
}

}  // namespace
