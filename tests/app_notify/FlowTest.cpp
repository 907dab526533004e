// The floating ball: the docking step as a table, its placement on the
// monitors' work areas, docking through its real timer with the pointer in
// and out and the button held, monitors plugged in and unplugged, a window
// that cannot be made, and its menu's actions on the main window (the real
// menu, clicked in its own loop).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SDlgFlow.h"
#include "foundation/MainWnd.h"
#include "win32/drivers.h"
#include "../app/AppTestSupport.h"
#include "../support/menu_click.h"
#include "../support/soui_test_app.h"
#include "../support/test_window_class.h"
#include "win32/drivers_testing.h"

namespace {

using apptest::PumpPending;

// The main window as the ball reaches it: records WM_CLOSE.
std::vector<UINT> g_mainMessages;
LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    g_mainMessages.push_back(msg);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(FlowDockStep, Table) {
  const int w = 178;
  auto at = [w](int left) { return RECT{left, 100, left + w, 180}; };
  struct Case {
    const char* what;
    int left;
    bool inside;
    int desktopLeft, desktopRight;
    bool docked;
    int expected;
  } cases[] = {
      {"free in the middle", 800, true, 0, 1920, false, 800},
      {"free, 20 from the left edge", 20, false, 0, 1920, false, 20},
      {"free, 10 from the right edge", 1920 - w - 10, false, 0, 1920, false, 1920 - w - 10},
      {"left, pointer in: out at once", 5, true, 0, 1920, true, 0},
      {"left, pointer out: 5 pixels in", 0, false, 0, 1920, true, -5},
      {"left, passing the 10 visible pixels", -165, false, 0, 1920, true, -170},
      {"left, set back to 10 visible pixels", -170, false, 0, 1920, true, -168},
      {"left, pointer back: 5 pixels out", -168, true, 0, 1920, true, -163},
      {"left, last step out stops at the edge", -3, true, 0, 1920, true, 0},
      {"left edge of a monitor on the left", -1270, false, -1280, 1920, true, -1275},
      {"right, pointer out: 5 pixels in", 1920 - w - 5, false, 0, 1920, true, 1920 - w},
      {"right, hidden but 10 pixels", 1905, false, 0, 1920, true, 1910},
      {"right, pointer in: 5 pixels out", 1910, true, 0, 1920, true, 1905},
      {"right, out at the edge", 1745, true, 0, 1920, true, 1920 - w},
  };
  for (const Case& c : cases) {
    int left = c.left;
    EXPECT_EQ(c.docked, SDlgFlow::DockStep(at(c.left), c.inside, c.desktopLeft, c.desktopRight, &left)) << c.what;
    EXPECT_EQ(c.expected, left) << c.what;
  }
}

TEST(FlowDesktop, EdgesSpanEveryWorkAreaAndIncludeZero) {
  auto monitor = [](RECT work) {
    MONITORINFO m{};
    m.cbSize = sizeof m;
    m.rcMonitor = work;
    m.rcWork = work;
    return m;
  };
  int left = 0, right = 0;
  SDlgFlow::DesktopEdges({monitor({0, 0, 1920, 1040}), monitor({-1280, 0, 0, 984})}, &left, &right);
  EXPECT_EQ(-1280, left);
  EXPECT_EQ(1920, right);
  left = right = 0;
  SDlgFlow::DesktopEdges({monitor({100, 0, 900, 600})}, &left, &right);
  EXPECT_EQ(0, left);
  EXPECT_EQ(900, right);
}

class FlowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Win32StartHeadlessDriver();
    app = new TestSouiApp(true);
    RegisterTestWindowClass(L"FlowTestMain", MainProc);
  }
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
    Win32UseDriver(nullptr);
  }
  void SetUp() override {
    main = ::CreateWindowExW(0, L"FlowTestMain", L"main", WS_POPUP, 300, 300, 200, 200, nullptr, nullptr, nullptr,
                             nullptr);
    SetMainWndHandle(main);
    g_mainMessages.clear();
    ball = SDlgFlow::GetInstance();
    ASSERT_NE(nullptr, ball);
    ASSERT_TRUE(ball->IsWindow());
  }
  void TearDown() override {
    SDlgFlow::DeleteInstance();
    HeadlessSetMonitors({});
    SetMainWndHandle(nullptr);
    ::DestroyWindow(main);
    PumpPending();
  }
  RECT Rect() const { return ball->GetWindowRect(); }
  void MoveTo(int left) {
    const RECT r = Rect();
    ball->MoveWindow(left, r.top, r.right - r.left, r.bottom - r.top);
  }
  // The pointer over a screen point of the main window (outside the ball) or of the ball.
  void PointerOutside() { HeadlessInjectMouse(main, WM_MOUSEMOVE, 10, 10); }
  void PointerOnBall() { HeadlessInjectMouse(ball->m_hWnd, WM_MOUSEMOVE, 170, 40); }
  void Tick() { ::SendMessageW(ball->m_hWnd, WM_TIMER, SDlgFlow::kDockTimer, 0); }

  static inline TestSouiApp* app = nullptr;
  HWND main = nullptr;
  SDlgFlow* ball = nullptr;
};

TEST_F(FlowTest, PlacedOnTheFirstWorkAreaKeptAboveWithoutATaskbarEntry) {
  const RECT r = Rect();
  EXPECT_EQ(1920 - 178 - 10, r.left);
  EXPECT_EQ(60, r.top);
  EXPECT_EQ(178, r.right - r.left);
  EXPECT_EQ(80, r.bottom - r.top);
  EXPECT_EQ(0, ball->GetDesktopLeft());
  EXPECT_EQ(1920, ball->GetDesktopRight());
  EXPECT_TRUE(ball->IsWindowVisible());
  const LONG ex = ::GetWindowLongW(ball->m_hWnd, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  wchar_t title[32] = {};
  ::GetWindowTextW(ball->m_hWnd, title, 32);
  EXPECT_STREQ(L"悬浮球", title);
  // Free where it is placed: a tick leaves it.
  PointerOutside();
  Tick();
  EXPECT_EQ(1732, Rect().left);
  // A second call returns the same ball and does not show a hidden one.
  ball->ShowWindow(SW_HIDE);
  EXPECT_EQ(ball, SDlgFlow::GetInstance());
  EXPECT_FALSE(ball->IsWindowVisible());
}

TEST_F(FlowTest, DockedOnTheLeftItSlidesInAndOutWithThePointer) {
  MoveTo(5);
  PointerOnBall();
  Tick();
  EXPECT_EQ(0, Rect().left);
  PointerOutside();
  std::vector<int> lefts;
  for (int i = 0; i < 40; ++i) {
    Tick();
    lefts.push_back(Rect().left);
  }
  EXPECT_EQ(-5, lefts.front());
  EXPECT_EQ(-168, lefts.back());  // 10 pixels stay in sight
  EXPECT_NE(lefts.end(), std::find(lefts.begin(), lefts.end(), -170));
  // Back under the pointer (over its visible strip), it slides out again.
  HeadlessInjectMouse(ball->m_hWnd, WM_MOUSEMOVE, 172, 40);
  for (int i = 0; i < 40; ++i) Tick();
  EXPECT_EQ(0, Rect().left);
}

TEST_F(FlowTest, HoldingTheButtonStopsTheSliding) {
  MoveTo(0);
  PointerOutside();
  Tick();
  EXPECT_EQ(-5, Rect().left);
  HeadlessInjectMouse(main, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  Tick();
  Tick();
  EXPECT_EQ(-5, Rect().left);
  HeadlessInjectMouse(main, WM_LBUTTONUP, 10, 10);
  Tick();
  EXPECT_EQ(-10, Rect().left);
  PumpPending();
}

TEST_F(FlowTest, TheRealTimerDocksTheBall) {
  MoveTo(1900);  // past the right edge: docked there
  PointerOutside();
  // The timer runs every 10 ms on the ball's window; wait for its two moves.
  for (int i = 0; i < 2000 && Rect().left != 1910; ++i) {
    MSG msg;
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    ::DispatchMessageW(&msg);
  }
  EXPECT_EQ(1910, Rect().left);
}

class FlowMenuTest : public FlowTest {
 protected:
  void Choose(int item) {
    test_menu::ChooseNextMenuRow(item);
    HeadlessInjectMouse(ball->m_hWnd, WM_RBUTTONDOWN, 40, 40, MK_RBUTTON);
    HeadlessInjectMouse(ball->m_hWnd, WM_RBUTTONUP, 40, 40);
    PumpPending();
  }
};

TEST_F(FlowMenuTest, HideTheBall) {
  Choose(0);
  EXPECT_FALSE(ball->IsWindowVisible());
  EXPECT_TRUE(ball->IsWindow());
  EXPECT_FALSE(::IsWindowVisible(main));
}

TEST_F(FlowMenuTest, OpenTheMainWindow) {
  Choose(1);
  EXPECT_TRUE(::IsWindowVisible(main));
  EXPECT_EQ(main, ::GetActiveWindow());
  EXPECT_TRUE(ball->IsWindowVisible());
}

TEST_F(FlowMenuTest, QuitClosesTheMainWindow) {
  Choose(2);
  EXPECT_EQ(std::vector<UINT>{WM_CLOSE}, g_mainMessages);
}

TEST_F(FlowMenuTest, WithoutAMainWindowNothingHappens) {
  SetMainWndHandle(nullptr);
  Choose(0);
  EXPECT_TRUE(ball->IsWindowVisible());
  // Only menu commands (notification code 0) act.
  SetMainWndHandle(main);
  ::SendMessageW(ball->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_FLOW_HIDE, 1), 0);
  EXPECT_TRUE(ball->IsWindowVisible());
}

TEST_F(FlowTest, AltF4HidesTheBall) {
  ::SendMessageW(ball->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(ball->IsWindowVisible());
  EXPECT_TRUE(ball->IsWindow());
}

// A monitor: its whole area and its work area 40 pixels shorter.
Win32Monitor Screen(RECT rc, bool primary = false) {
  return Win32Monitor{rc, RECT{rc.left, rc.top, rc.right, rc.bottom - 40}, primary};
}

TEST_F(FlowTest, FollowsMonitorsPluggedInAndUnplugged) {
  const Win32Monitor primary = Screen({0, 0, 1920, 1080}, true);
  // A second monitor on the left: the ball docks at its left edge.
  HeadlessSetMonitors({primary, Screen({-1280, 0, 0, 1024})});
  PumpPending();
  EXPECT_EQ(-1280, ball->GetDesktopLeft());
  MoveTo(-1270);
  PointerOutside();
  for (int i = 0; i < 60; ++i) Tick();
  EXPECT_EQ(-1280 + 10 - 178, Rect().left);
  // That monitor is unplugged: the ball, off every screen now, comes back onto the one left.
  HeadlessSetMonitors({primary});
  PumpPending();
  EXPECT_EQ(0, ball->GetDesktopLeft());
  EXPECT_EQ(1920, ball->GetDesktopRight());
  EXPECT_EQ(1920 - 178 - 10, Rect().left);
  EXPECT_EQ(60, Rect().top);
}

TEST_F(FlowTest, DocksAtTheEdgesOfTheWorkAreaItIsOn) {
  // A narrower monitor below the primary one: a ball on it docks at its right edge.
  HeadlessSetMonitors({Screen({0, 0, 1920, 1080}, true), Screen({0, 1080, 1280, 2104})});
  PumpPending();
  const RECT r = Rect();
  ball->MoveWindow(1280 - 178 - 5, 1500, r.right - r.left, r.bottom - r.top);
  PointerOutside();
  for (int i = 0; i < 40; ++i) Tick();
  EXPECT_EQ(1280 - 10, Rect().left);
  // On the primary monitor at the same distance from x 1280 it is free.
  ball->MoveWindow(1280 - 178 - 5, 500, r.right - r.left, r.bottom - r.top);
  Tick();
  EXPECT_EQ(1280 - 178 - 5, Rect().left);
}

TEST_F(FlowTest, AtNoWorkAreasHeightItDocksAtTheDesktopsEdges) {
  // Its middle in the primary monitor's panel strip, below both work areas.
  HeadlessSetMonitors({Screen({0, 0, 1920, 1080}, true), Screen({-1280, 0, 0, 1024})});
  PumpPending();
  const RECT r = Rect();
  ball->MoveWindow(-1275, 1020, r.right - r.left, r.bottom - r.top);
  PointerOutside();
  for (int i = 0; i < 60; ++i) Tick();
  EXPECT_EQ(-1280 + 10 - 178, Rect().left);
}

TEST(FlowCreate, AFailedCreateIsNotKeptAsABall) {
  Win32StartHeadlessDriver();
  // Without the toolkit's application no host window can be made.
  EXPECT_EQ(nullptr, SDlgFlow::GetInstance());
  EXPECT_EQ(nullptr, SDlgFlow::GetInstance());
  TestSouiApp app(true);
  SDlgFlow* ball = SDlgFlow::GetInstance();
  ASSERT_NE(nullptr, ball);
  EXPECT_TRUE(ball->IsWindow());
  SDlgFlow::DeleteInstance();
  Win32UseDriver(nullptr);
  PumpPending();
}

}  // namespace
