// Host windows on the native drivers: headless memory surfaces, and a real
// GTK window under Xvfb when Xvfb is installed.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "../support/gtk_suite_display.h"
#include "../support/xvfb.h"
#include "soui/SHostDialog.h"
#include "soui/controls/SEdit.h"
#include "soui/controls/SPanel.h"
#include "soui/controls/SToolTip.h"
#include "soui_fixture.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"

using namespace SOUI;
namespace fs = std::filesystem;

namespace {

class SampleHost : public SHostWnd {
 public:
  SampleHost() : SHostWnd(L"LAYOUT:XML_SAMPLE") {}
  std::vector<std::wstring> clicked;
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"right", OnRight)
  EVENT_MAP_BREAK()
  void OnRight() { clicked.push_back(L"right"); }
};

double RegionDiff(cairo_surface_t* a, IBitmap* b, RECT r) {
  cairo_surface_flush(a);
  return ::RegionDiff(cairo_image_surface_get_data(a), cairo_image_surface_get_stride(a),
                      static_cast<const uint8_t*>(b->GetPixelBits()), b->Stride(), r);
}

}  // namespace

TEST_F(SouiFixture, HeadlessHostPaintsTheSampleAndTakesClicks) {
  Win32StartHeadlessDriver();
  SampleHost host;
  ASSERT_NE(nullptr, host.Create(nullptr));
  host.ShowWindow(SW_SHOW);
  cairo_surface_t* shot = HeadlessCopyWindowSurface(host.m_hWnd);
  ASSERT_NE(nullptr, shot);
  SAutoRefPtr<IBitmap> want;
  want.Attach(LoadBitmapFromFile((fs::path(LUMIVEX_SOURCE_DIR) / "tests/soui/data/expected_sample.png").wstring().c_str()));
  ASSERT_TRUE(want);
  ASSERT_EQ(200, cairo_image_surface_get_width(shot));
  EXPECT_LE(RegionDiff(shot, want, RECT{0, 0, 200, 30}), 6.0);
  EXPECT_LE(RegionDiff(shot, want, RECT{70, 32, 196, 96}), 1.0);
  cairo_surface_destroy(shot);

  HeadlessInjectMouse(host.m_hWnd, WM_LBUTTONDOWN, 150, 60, MK_LBUTTON);
  HeadlessInjectMouse(host.m_hWnd, WM_LBUTTONUP, 150, 60);
  Pump();
  EXPECT_EQ(std::vector<std::wstring>{L"right"}, host.clicked);

  const fs::path png = fs::temp_directory_path() / ("soui_host_" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(HeadlessWriteWindowPng(host.m_hWnd, png.string()));
  EXPECT_TRUE(fs::exists(png));
  fs::remove(png);
  host.DestroyWindow();
  Win32UseDriver(nullptr);
}

TEST_F(SouiFixture, HeadlessHostShowsTipsScrollsByWheelAndCopies) {
  Win32StartHeadlessDriver();
  SampleHost host;
  ASSERT_NE(nullptr, host.Create(nullptr, 300, 200));
  host.ShowWindow(SW_SHOW);
  host.FindChildByName(L"left")->SetToolTipText(L"左边");
  ASSERT_TRUE(host.FindChildByName(L"right")->CreateChildrenFromXml(L"<div name='panel' pos='0,0,-0,-0'/>"));
  Pump();
  EXPECT_EQ(nullptr, host.GetToolTip());  // made on the first move only

  // A rest over a window with tip text shows the tip below the pointer.
  HeadlessInjectMouse(host.m_hWnd, WM_MOUSEMOVE, 150, 60);
  Pump();
  ASSERT_NE(nullptr, host.GetToolTip());
  host.GetToolTip()->SetDelays(1, 0);
  HeadlessInjectMouse(host.m_hWnd, WM_MOUSEMOVE, 30, 60);
  for (int i = 0; i < 400 && !host.GetToolTip()->IsTipShown(); ++i) {
    Pump();
    usleep(5000);
  }
  ASSERT_TRUE(host.GetToolTip()->IsTipShown());
  EXPECT_EQ(L"左边", host.GetToolTip()->GetTipText());
  EXPECT_TRUE(::IsWindowVisible(host.GetToolTip()->m_hWnd));
  RECT tip;
  ::GetWindowRect(host.GetToolTip()->m_hWnd, &tip);
  EXPECT_EQ(300 + 30, tip.left);
  EXPECT_GT(tip.top, 200 + 60);

  // The wheel's screen point finds the panel under it; the tip goes away.
  auto* panel = host.FindChildByName2<SPanel>(L"panel");
  panel->SetScrollRange(TRUE, 0, 1000);
  HeadlessInjectMouse(host.m_hWnd, WM_MOUSEMOVE, 150, 60);
  HeadlessInjectMouse(host.m_hWnd, WM_MOUSEWHEEL, 150, 60, 0, -WHEEL_DELTA);
  Pump();
  EXPECT_GT(panel->GetScrollPos(TRUE), 0);
  EXPECT_FALSE(host.GetToolTip()->IsTipShown());

  // Copies without a writer of their own reach the window system's clipboard.
  SetClipboardText(L"复制 copy");
  EXPECT_EQ(L"复制 copy", HeadlessGetClipboardText());
  host.DestroyWindow();
  EXPECT_EQ(nullptr, host.GetToolTip());
  Win32UseDriver(nullptr);
}

TEST_F(SouiFixture, GtkWindowUnderXvfbOpensTakesAClickAndCloses) {
  if (!test_x11::ToolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const std::string failed = test_x11::StartGtkDriverOnSharedDisplay(/*needsXdotool=*/true);
  if (failed.empty()) {
    SampleHost host;
    ASSERT_NE(nullptr, host.Create(nullptr));
    host.ShowWindow(SW_SHOW);
    Pump();
    host.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Serve messages (GTK's events included) until the click arrives; a timer
    // keeps the loop turning and bounds it.
    ::SetTimer(host.m_hWnd, 99, 20, nullptr);
    bool sent = false;
    MSG msg;
    for (int ticks = 0; host.clicked.empty() && ticks < 250 && ::GetMessageW(&msg, nullptr, 0, 0) > 0;) {
      if (msg.message == WM_TIMER && msg.wParam == 99) {
        ++ticks;
        if (ticks == 10 && !sent) {  // mapped by now: click through the X server
          sent = test_x11::RunAndWait({test_x11::kXdotool, "mousemove", "--sync", "250", "160", "click", "1"}) == 0;
        }
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::KillTimer(host.m_hWnd, 99);
    EXPECT_TRUE(sent) << "xdotool could not click";
    EXPECT_EQ(std::vector<std::wstring>{L"right"}, host.clicked);
    // The pointer rests over "right": hovered, with the cursor the window names.
    EXPECT_EQ(host.FindChildByName(L"right")->GetSwnd(), host.GetHover());
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_HAND), ::GetCursor());

    // Resting over "left" shows its tip in a native window of its own.
    host.FindChildByName(L"left")->SetToolTipText(L"左边");
    ASSERT_NE(nullptr, host.GetToolTip());
    host.GetToolTip()->SetDelays(1, 0);
    EXPECT_EQ(0, test_x11::RunAndWait({test_x11::kXdotool, "mousemove", "--sync", "130", "160"}));
    ::SetTimer(host.m_hWnd, 99, 20, nullptr);
    for (int ticks = 0; !host.GetToolTip()->IsTipShown() && ticks < 250 && ::GetMessageW(&msg, nullptr, 0, 0) > 0;) {
      ticks += msg.message == WM_TIMER && msg.wParam == 99;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::KillTimer(host.m_hWnd, 99);
    EXPECT_EQ(L"左边", host.GetToolTip()->GetTipText());
    auto* tipWidget = static_cast<GtkWidget*>(GtkNativeWindow(host.GetToolTip()->m_hWnd));
    ASSERT_NE(nullptr, tipWidget);
    EXPECT_TRUE(gtk_widget_get_visible(tipWidget));

    // A copy lands on the desktop's clipboard.
    SetClipboardText(L"复制 copy");
    gchar* copied = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    EXPECT_STREQ("复制 copy", copied);
    g_free(copied);
    Win32DriverClose(host.m_hWnd);
    Pump();
    EXPECT_FALSE(host.IsWindow());
    Win32UseDriver(nullptr);
  }
  ASSERT_EQ("", failed);
}

namespace {

class NamedHost : public SHostWnd {
 public:
  explicit NamedHost(LPCWSTR layout) : SHostWnd(layout) {}
  std::vector<std::wstring> clicked;

 protected:
  BOOL _HandleEvent(EventArgs* evt) override {
    if (evt->GetID() != EVT_CMD) return FALSE;
    clicked.push_back(evt->nameFrom);
    return TRUE;
  }
};

// Client point -> what the host answers to WM_NCHITTEST.
LRESULT HitAt(SHostWnd& host, int x, int y) {
  POINT pt{x, y};
  ::ClientToScreen(host.m_hWnd, &pt);
  return host.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
}

}  // namespace

TEST_F(SouiFixture, ResizableHostResizesFromItsShadowBorder) {
  Win32StartHeadlessDriver();
  NamedHost host(L"LAYOUT:XML_FRAME");
  ASSERT_NE(nullptr, host.Create(nullptr, 100, 100));
  host.ShowWindow(SW_SHOW);
  Pump();
  const struct {
    int x, y;
    LRESULT hit;
  } cases[] = {
      {0, 50, HTLEFT},          {9, 50, HTLEFT},       {10, 50, HTCLIENT},   {199, 50, HTRIGHT},
      {100, 0, HTTOP},          {100, 95, HTBOTTOM},   {0, 0, HTTOPLEFT},    {199, 0, HTTOPRIGHT},
      {3, 97, HTBOTTOMLEFT},    {199, 99, HTBOTTOMRIGHT}, {200, 50, HTNOWHERE},
  };
  for (const auto& c : cases) EXPECT_EQ(c.hit, HitAt(host, c.x, c.y)) << c.x << "," << c.y;

  // A press on the border hands the resize to the window system; the content sees nothing.
  HeadlessInjectMouse(host.m_hWnd, WM_LBUTTONDOWN, 3, 50, MK_LBUTTON);
  HeadlessInjectMouse(host.m_hWnd, WM_LBUTTONUP, 3, 50);
  Pump();
  EXPECT_EQ(WMSZ_LEFT, HeadlessGetNativeState(host.m_hWnd).resizeEdge);
  EXPECT_TRUE(host.clicked.empty());

  // Cursors: the size cursor over the border, the named cursor over a window, else the arrow.
  const struct {
    int x, y;
    LPCWSTR cursor;
  } moves[] = {{3, 50, IDC_SIZEWE}, {60, 35, IDC_HAND}, {30, 60, IDC_ARROW}, {199, 99, IDC_SIZENWSE}};
  for (const auto& m : moves) {
    HeadlessInjectMouse(host.m_hWnd, WM_MOUSEMOVE, m.x, m.y);
    Pump();
    EXPECT_EQ(::LoadCursorW(nullptr, m.cursor), HeadlessGetNativeState(host.m_hWnd).cursor) << m.x << "," << m.y;
  }

  // Icons from the layout, each ICO frame at its own size.
  HeadlessNativeState state = HeadlessGetNativeState(host.m_hWnd);
  EXPECT_EQ(32, state.iconSize[ICON_BIG].cx);
  EXPECT_EQ(16, state.iconSize[ICON_SMALL].cx);
  EXPECT_NE(0, host.SendMessage(WM_GETICON, ICON_BIG));

  // Maximised, the border neither resizes nor takes clicks.
  host.ShowWindow(SW_MAXIMIZE);
  EXPECT_EQ(HTNOWHERE, HitAt(host, 3, 50));
  EXPECT_EQ(HTCLIENT, HitAt(host, 12, 50));
  host.DestroyWindow();
  Win32UseDriver(nullptr);
}

// The least size of the layout reaches the window system, and every size the
// window system gives the host, below that size too, lays the content out again.
TEST_F(SouiFixture, HostSizeLimitsReachTheWindowSystemAndItsSizesLayTheHostOut) {
  Win32StartHeadlessDriver();
  NamedHost host(L"LAYOUT:XML_SIZED");
  ASSERT_NE(nullptr, host.Create(nullptr, 50, 60));
  host.ShowWindow(SW_SHOW);
  Pump();
  const HeadlessNativeState state = HeadlessGetNativeState(host.m_hWnd);
  EXPECT_EQ(300, state.minSize.cx);
  EXPECT_EQ(200, state.minSize.cy);
  EXPECT_EQ(0, state.maxSize.cx);
  const SIZE sizes[] = {{500, 350}, {250, 150}, {300, 200}};
  for (const SIZE& size : sizes) {
    HeadlessInjectMove(host.m_hWnd, RECT{50, 60, 50 + size.cx, 60 + size.cy});
    Pump();
    EXPECT_EQ((RECT{0, 0, size.cx, size.cy}), host.GetClientRect());
    EXPECT_EQ((RECT{size.cx - 30, size.cy - 20, size.cx, size.cy}), host.FindChildByName(L"corner")->GetWindowRect());
  }
  host.DestroyWindow();
  Win32UseDriver(nullptr);
}

TEST_F(SouiFixture, ShadowBorderOfAFixedHostTakesNoClicks) {
  NamedHost host(L"LAYOUT:XML_SHADOW");
  ASSERT_NE(nullptr, host.Create(nullptr));
  EXPECT_EQ(HTNOWHERE, HitAt(host, 2, 30));
  EXPECT_EQ(HTNOWHERE, HitAt(host, 50, 57));
  HeadlessInjectMouse(host.m_hWnd, WM_LBUTTONDOWN, 2, 30, MK_LBUTTON);
  HeadlessInjectMouse(host.m_hWnd, WM_LBUTTONUP, 2, 30);
  Pump();
  EXPECT_TRUE(host.clicked.empty());
  HeadlessInjectMouse(host.m_hWnd, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
  HeadlessInjectMouse(host.m_hWnd, WM_LBUTTONUP, 50, 30);
  Pump();
  EXPECT_EQ(std::vector<std::wstring>{L"all"}, host.clicked);
  EXPECT_EQ(0, host.SendMessage(WM_GETICON, ICON_BIG));  // no icon named, none set
}
