// The wait overlay: text and close button by mode, the close button asking
// the main window to stop the batch, and the loading animation that plays
// only while the overlay is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SDlgLoading.h"
#include "controls/SGifPlayer.h"
#include "controls/SSkinGif.h"
#include "engine/WorkerMessages.h"
#include "foundation/MainWnd.h"
#include "gdiplus/gdiplus.h"
#include "soui/SApp.h"
#include "soui/SResProviderPE.h"
#include "win32/drivers.h"
#include "win32/windowing.h"
#include "../support/test_window_class.h"

using namespace SOUI;

namespace {

std::vector<std::pair<WPARAM, LPARAM>> g_stops;

// Stands in for the main window. It records stop requests and answers 0; every other message goes
// to the default window procedure.
LRESULT CALLBACK MainStandIn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_BATCH_STOP) {
    g_stops.push_back({wParam, lParam});
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class OverlayTest : public ::testing::Test {
 protected:
  // The application takes the render factory, so the local reference is released straight after.
  // The gif skin and player classes are registered before the resource provider is added, so the
  // overlay's layout can create them.
  static void SetUpTestSuite() {
    Win32StartHeadlessDriver();
    Gdiplus::GdiplusStartupInput in;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &in, nullptr));
    IRenderFactory* rf = nullptr;
    CreateRenderFactory(&rf);
    app = new SApplication(rf, nullptr);
    rf->Release();
    // The animation's classes join before the package's skins are read.
    app->RegisterSkinClass<SSkinGif>();
    app->RegisterWindowClass<SGifPlayer>();
    // The PE provider is initialised with no module and added under "uidef:xml_init". The local
    // reference is released once the application holds it.
    auto* pe = new SResProviderPE();
    pe->Init(nullptr, 0);
    app->AddResProvider(pe, L"uidef:xml_init");
    pe->Release();
    RegisterTestWindowClass(L"OverlayMainStandIn", &MainStandIn);
  }
  // Teardown runs in reverse order: the application is deleted before GDI+ shuts down, and the
  // driver is reset last.
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
    Gdiplus::GdiplusShutdown(token);
    Win32UseDriver(nullptr);
  }
  void SetUp() override {
    g_stops.clear();
    main = CreateWindowExW(0, L"OverlayMainStandIn", L"main", 0, 0, 0, 1024, 680, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, main);
    // Registering the main window handle is what lets the close button's stop request reach
    // MainStandIn.
    SetMainWndHandle(main);
    // As the main window makes it: created over itself, initialised, hidden.
    overlay = new SDlgLoading();
    ASSERT_NE(nullptr, overlay->Create(main));
    overlay->SendMessage(WM_INITDIALOG);
    overlay->ShowWindow(SW_HIDE);
  }
  // The overlay's window is destroyed before its object is deleted. The main handle is cleared
  // before the window it names goes away.
  void TearDown() override {
    overlay->DestroyWindow();
    delete overlay;
    SetMainWndHandle(nullptr);
    DestroyWindow(main);
  }
  std::wstring Text() { return overlay->FindChildByName(L"text_describe")->GetWindowText().c_str(); }
  bool CloseShown() { return overlay->FindChildByName(L"btn_close")->IsVisible(); }

  static inline ULONG_PTR token = 0;
  static inline SApplication* app = nullptr;
  HWND main = nullptr;
  SDlgLoading* overlay = nullptr;
};

// Modes -1, -2 and -3 each get their own text and hide the close button. Any other value, whether
// 0, -4 or 7, falls back to the default text with the close button shown. The mode is never reset
// between rows, so each row also checks switching away from the previous mode.
TEST_F(OverlayTest, TextAndCloseButtonByMode) {
  struct {
    int mode;
    const wchar_t* text;
    bool close;
  } modes[] = {{-1, L"正在关闭程序...", false},          {0, L"请稍候，正在努力处理中...", true},
               {-2, L"正在清空列表数据...", false},      {-4, L"请稍候，正在努力处理中...", true},
               {-3, L"正在停止处理...", false},          {7, L"请稍候，正在努力处理中...", true}};
  for (const auto& m : modes) {
    overlay->SetMode(m.mode);
    EXPECT_EQ(m.text, Text()) << m.mode;
    EXPECT_EQ(m.close, CloseShown()) << m.mode;
  }
}

TEST_F(OverlayTest, CloseButtonAsksTheMainWindowToStop) {
  overlay->SetMode(0);
  overlay->ShowWindow(SW_SHOW);
  overlay->FindChildByName(L"btn_close")->FireCommand();
  // Sent, not posted: the main window has handled it when the click returns.
  ASSERT_EQ(1u, g_stops.size());
  EXPECT_EQ(0u, g_stops[0].first);
  EXPECT_EQ(0, g_stops[0].second);
  EXPECT_EQ(L"正在结束当前操作...", Text());
  EXPECT_FALSE(CloseShown());
  EXPECT_TRUE(overlay->IsWindowVisible()) << "the main window hides the overlay itself";
}

// The gif skin has 24 states and the player is 72 by 72. A timeline handler is registered only
// while the overlay is visible, and the first frame's remaining time of 40 is used up by four
// OnNextFrame calls, moving the player to frame 1.
TEST_F(OverlayTest, LoadingAnimationPlaysWhileShown) {
  auto* player = overlay->FindChildByName2<SGifPlayer>(L"gif_loading");
  ASSERT_NE(nullptr, player);
  ASSERT_NE(nullptr, player->GetSkin());
  EXPECT_EQ(24, player->GetSkin()->GetStates());
  const RECT rc = player->GetWindowRect();
  EXPECT_EQ(72, rc.right - rc.left);
  EXPECT_EQ(72, rc.bottom - rc.top);
  EXPECT_EQ(0u, overlay->GetTimelineHandlerCount());

  overlay->ShowWindow(SW_SHOW);
  EXPECT_EQ(1u, overlay->GetTimelineHandlerCount());
  EXPECT_EQ(40, player->GetRemaining());  // frames of 4 hundredths
  for (int i = 0; i < 4; ++i) overlay->OnNextFrame();
  EXPECT_EQ(1, player->GetFrame());

  // Hiding the overlay unregisters the handler again, so the animation stops advancing.
  overlay->ShowWindow(SW_HIDE);
  EXPECT_EQ(0u, overlay->GetTimelineHandlerCount());
}

}  // namespace
