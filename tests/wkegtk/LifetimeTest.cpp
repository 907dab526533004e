// Views that go while their page loads, the engine's shutdown, and where
// cookies and local storage are kept.
#include <filesystem>

#include "EngineFixture.h"
#include "PageCalls.h"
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

// A mouse call waits for the page's word on the event, running the loop; a
// native function run meanwhile may close the view.
TEST_F(EngineLifetime, ViewClosedByItsNativeFunctionWhileAMoveWaits) {
  // The release calls adClick; its call reaches the engine ahead of the next move's report.
  PageServer server(Pages{{"/close",
                           "<body style='margin:0;background:#fff'><a href='#' onmouseup=\"adClick('x')\" "
                           "style='display:block;width:100px;height:50px;background:rgb(0,0,255)'></a>"}});
  wkeWebView view = Open(server.Url("/close"), 200, 100);
  ASSERT_NE(view, nullptr);
  struct Closer {
    decltype(this) test;
    wkeWebView view;
    bool closed = false;
  } closer{this, view};
  wke::wkeJsBindFunction(
      "adClick",
      [](jsExecState, void* param) -> jsValue {
        auto* c = static_cast<Closer*>(param);
        if (!c->closed) {
          c->test->Close(c->view);
          c->closed = true;
        }
        return wke::jsUndefined();
      },
      &closer, 1);
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 50, 25) == kBlue; }));
  Press(view, 50, 25);
  wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, 60, 30, 0);
  ASSERT_TRUE(PumpUntil([&] { return closer.closed; }));
  EXPECT_FALSE(wke::wkeFireMouseEvent(view, WM_MOUSEMOVE, 70, 30, 0));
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
