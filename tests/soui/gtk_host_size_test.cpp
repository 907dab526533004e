// A host window's size on a real X server (the tests' private Xvfb): the least
// size of its layout reaches the window manager's hints (WM_NORMAL_HINTS, read
// over Xlib as xprop reads them), and every size the window is given from
// outside lays its content out again; first with no window manager, then under
// openbox, which keeps the window to its hints. GTK criticals end this program.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "../support/gtk_suite_display.h"
#include "../support/xvfb.h"
#include "soui/SHostWnd.h"
#include "soui_fixture.h"
#include "win32/drivers.h"
// Last: Xlib's macros would clash with the names above.
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include "../support/openbox.h"

using namespace SOUI;

namespace {

// The safety net of every wait here, far above any real wait even on a loaded machine.
const auto kBound = std::chrono::seconds(120);

// Serves the loop (GTK's events included) until `done` or the safety net has passed.
template <class F>
bool PumpUntil(F done) {
  UINT_PTR timer = ::SetTimer(nullptr, 0, 50, nullptr);  // keeps the loop turning to look again
  const auto giveUp = std::chrono::steady_clock::now() + kBound;
  MSG msg;
  while (!done() && std::chrono::steady_clock::now() < giveUp && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::KillTimer(nullptr, timer);
  return done();
}

GtkWidget* Widget(HWND hwnd) { return static_cast<GtkWidget*>(GtkNativeWindow(hwnd)); }

::Window Xid(HWND hwnd) {
  GtkWidget* w = Widget(hwnd);
  GdkWindow* gw = w ? gtk_widget_get_window(w) : nullptr;
  return gw ? gdk_x11_window_get_xid(gw) : 0;
}

// What the X server holds of a window, over a connection of our own once GDK
// has sent everything it has.
struct XState {
  long hintFlags = 0;
  int minWidth = 0, minHeight = 0;
  int width = 0, height = 0;
  bool viewable = false;
};

XState ReadX(::Window xid) {
  gdk_display_sync(gdk_display_get_default());
  XState s;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return s;
  XSizeHints* hints = XAllocSizeHints();
  long supplied = 0;
  if (XGetWMNormalHints(x, xid, hints, &supplied)) {
    s.hintFlags = hints->flags;
    s.minWidth = hints->min_width;
    s.minHeight = hints->min_height;
  }
  XFree(hints);
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(x, xid, &attrs)) {
    s.width = attrs.width;
    s.height = attrs.height;
    s.viewable = attrs.map_state == IsViewable;
  }
  XCloseDisplay(x);
  return s;
}

// Another program sizes the window, as `xdotool windowsize` does.
bool SizeFromOutside(::Window xid, int width, int height) {
  return test_x11::RunAndWait({test_x11::kXdotool, "windowsize", std::to_string(xid), std::to_string(width),
                               std::to_string(height)}) == 0;
}

bool ClientIs(SHostWnd& host, int width, int height) {
  const RECT rc = host.GetClientRect();
  return rc.right == width && rc.bottom == height;
}

class GtkHostSizeTest : public SouiFixture {
 protected:
  static void SetUpTestSuite() {
    static const std::string skip = [] {
      g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
      return test_x11::StartGtkDriverOnSharedDisplay(/*needsXdotool=*/true);
    }();
    skip_ = skip;
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    SouiFixture::SetUp();
  }
  // The layout's host (least size 300 x 200) at `width` x `height`, shown and on the screen.
  bool Show(SHostWnd& host, int width, int height) {
    if (!host.Create(nullptr, 100, 100, width, height)) return false;
    host.ShowWindow(SW_SHOW);
    return PumpUntil([&] { return Widget(host.m_hWnd) && gtk_widget_get_mapped(Widget(host.m_hWnd)); });
  }
  // The content fills the client area: the corner window sits in its far corner.
  static RECT Corner(SHostWnd& host) { return host.FindChildByName(L"corner")->GetWindowRect(); }

  static inline std::string skip_;
};

TEST_F(GtkHostSizeTest, TheLeastSizeReachesTheXServerAndOutsideSizesLayTheContentOut) {
  SHostWnd host(L"LAYOUT:XML_SIZED");
  ASSERT_TRUE(Show(host, 300, 200));
  const ::Window xid = Xid(host.m_hWnd);
  ASSERT_NE(0u, xid);
  XState x = ReadX(xid);
  EXPECT_TRUE(x.hintFlags & PMinSize);
  EXPECT_EQ(300, x.minWidth);
  EXPECT_EQ(200, x.minHeight);
  EXPECT_FALSE(x.hintFlags & PMaxSize);

  // With no window manager nothing holds the window to its hints: whatever
  // size it is given, the content is laid out for it.
  const SIZE sizes[] = {{250, 150}, {500, 350}, {300, 200}};
  for (const SIZE& size : sizes) {
    SCOPED_TRACE(size.cx);
    ASSERT_TRUE(SizeFromOutside(xid, size.cx, size.cy));
    EXPECT_TRUE(PumpUntil([&] { return ClientIs(host, size.cx, size.cy); }));
    EXPECT_EQ((RECT{size.cx - 30, size.cy - 20, size.cx, size.cy}), Corner(host));
    x = ReadX(xid);
    EXPECT_EQ(size.cx, x.width);
    EXPECT_EQ(size.cy, x.height);
  }
  host.DestroyWindow();
}

// Last in the program: GDK goes on believing in a window manager for a while
// after it exits, so no case without one may follow.
class GtkHostSizeUnderOpenboxTest : public GtkHostSizeTest {
 protected:
  void SetUp() override {
    if (!test_x11::Installed(test_x11::kOpenbox)) GTEST_SKIP() << "openbox is not installed";
    GtkHostSizeTest::SetUp();
  }
};

TEST_F(GtkHostSizeUnderOpenboxTest, TheWindowManagerKeepsTheWindowToItsLeastSize) {
  SHostWnd host(L"LAYOUT:XML_SIZED");
  ASSERT_TRUE(Show(host, 400, 300));
  const ::Window xid = Xid(host.m_hWnd);
  ASSERT_NE(0u, xid);
  // Started over the mapped window, openbox takes it over as it starts: no
  // request of ours can reach it before it listens.
  ASSERT_TRUE(PumpUntil([&] { return ReadX(xid).viewable; }));
  test_x11::Openbox wm;
  ASSERT_TRUE(wm.Start(std::chrono::duration_cast<std::chrono::seconds>(kBound))) << "openbox did not take the display";
  ASSERT_TRUE(PumpUntil([&] { return wm.Manages(xid); }));

  // Asked for less, the window manager gives the least size, and the content follows.
  ASSERT_TRUE(SizeFromOutside(xid, 250, 150));
  EXPECT_TRUE(PumpUntil([&] { return !ClientIs(host, 400, 300); }));
  EXPECT_TRUE(ClientIs(host, 300, 200));
  EXPECT_EQ((RECT{270, 180, 300, 200}), Corner(host));
  const XState x = ReadX(xid);
  EXPECT_EQ(300, x.width);
  EXPECT_EQ(200, x.height);

  ASSERT_TRUE(SizeFromOutside(xid, 500, 350));
  EXPECT_TRUE(PumpUntil([&] { return ClientIs(host, 500, 350); }));
  EXPECT_EQ((RECT{470, 330, 500, 350}), Corner(host));
  host.DestroyWindow();
}

}  // namespace
