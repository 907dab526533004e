// Views that go while their page loads, the engine's shutdown, and where
// cookies and local storage are kept.
#include <filesystem>

#include "EngineFixture.h"
#include "PageServer.h"
#include "win32/messages.h"

namespace {

using EngineLifetime = EngineTest;

TEST_F(EngineLifetime, ViewDestroyedWhileLoadingLeavesTheOthersWorking) {
  PageServer server(Pages{{"/red", "<body style='margin:0;background:rgb(255,0,0)'>"}});
  wkeWebView gone = Open(server.Url("/red"), 100, 100);
  ASSERT_NE(gone, nullptr);
  Close(gone);
  // Calls on a handle that is gone are refused.
  EXPECT_EQ(wke::wkeGetViewDC(gone), nullptr);
  EXPECT_FALSE(wke::wkeFireMouseEvent(gone, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON));

  wkeWebView stays = Open(server.Url("/red"), 100, 100);
  ASSERT_TRUE(PumpUntil([&] { return Pixel(stays, 50, 50) == kRed; }));
}

TEST_F(EngineLifetime, ShutdownFreesLiveViewsAndRunsAgainWithNoViewLeft) {
  PageServer server(Pages{{"/red", "<body style='margin:0;background:rgb(255,0,0)'>"}});
  wkeWebView view = Open(server.Url("/red"), 100, 100);
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 50, 50) == kRed; }));
  views_.clear();
  wke::wkeShutdown();
  EXPECT_EQ(wke::wkeGetViewDC(view), nullptr);
  wke::wkeShutdown();  // nothing left to free
}

using EngineStorage = EngineTest;

// Cookies go to the given file; local storage to the same folder.
TEST_F(EngineStorage, CookiesAndLocalStorageLandBesideTheGivenFile) {
  PageServer server(Pages{{"/keep",
                           "<script>document.cookie='k=v; max-age=3600';localStorage.setItem('k','v');</script>"
                           "<body style='margin:0;background:rgb(255,0,0)'>"}});
  TempDir dir;
  const std::string file = dir.path() + "/cookie/cookie.dat";
  const std::wstring wide(file.begin(), file.end());
  wkeWebView view = wke::wkeCreateWebView();
  ASSERT_NE(view, nullptr);
  views_.push_back(view);
  wke::wkeResize(view, 50, 50);
  wke::wkeSetCookieJarFullPath(view, wide.c_str());
  wke::wkeSetLocalStorageFullPath(view, wide.c_str());
  wke::wkeLoadURL(view, server.Url("/keep").c_str());
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 10, 10) == kRed; }));
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(file); }));
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(dir.path() + "/cookie/localstorage"); }));
  Close(view);
}

}  // namespace
