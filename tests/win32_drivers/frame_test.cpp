// Around a window's content, on the headless driver: hit-testing of mouse input
// into client and non-client messages, resizes and moves handed to the window
// system, cursors over the frame, icons, and hover tracking.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/windows.h"

namespace {

std::vector<MSG> g_log;

// A 64x48 window whose left 4 pixels resize it, whose top 4 pixels are a caption
// and whose right 4 pixels are see-through; the rest is client area.
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCHITTEST: {
      POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ScreenToClient(h, &pt);
      if (pt.x < 4) return HTLEFT;
      if (pt.y < 4) return HTCAPTION;
      if (pt.x >= 60) return HTNOWHERE;
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
      g_log.push_back(MSG{h, m, w, l, 0, {0, 0}, 0});
      break;
  }
  return DefWindowProcW(h, m, w, l);
}

// What windows of the "HeadlessLimited" class answer to WM_GETMINMAXINFO
// (0: the default stands), and the sizes their WM_SIZE reported.
POINT g_minTrack{0, 0}, g_maxTrack{0, 0};
std::vector<LPARAM> g_sizes;

LRESULT CALLBACK LimitedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GETMINMAXINFO) {
    auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
    if (g_minTrack.x) mmi->ptMinTrackSize = g_minTrack;
    if (g_maxTrack.x) mmi->ptMaxTrackSize = g_maxTrack;
    return 0;
  }
  if (m == WM_SIZE) g_sizes.push_back(l);
  return DefWindowProcW(h, m, w, l);
}

class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Win32StartHeadlessDriver();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = L"HeadlessFrame";
    RegisterClassExW(&wc);
    wc.lpfnWndProc = LimitedProc;
    wc.lpszClassName = L"HeadlessLimited";
    RegisterClassExW(&wc);
  }
  void SetUp() override { hwnd = Make(WS_THICKFRAME); }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    Pump();
  }
  static HWND Make(DWORD extraStyle, int x = 100) {
    return CreateWindowExW(0, L"HeadlessFrame", L"frame", WS_POPUP | WS_VISIBLE | extraStyle, x, 200, 64, 48,
                           nullptr, nullptr, nullptr, nullptr);
  }
  static void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  // Serves the loop until `done`, or for `ticks` 10 ms timer periods at most (a safety net only).
  template <class F>
  static bool PumpUntil(F done, int ticks = 300) {
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    MSG m;
    while (!done() && ticks > 0 && GetMessageW(&m, nullptr, 0, 0) > 0) {
      if (m.message == WM_TIMER && m.wParam == timer) --ticks;
      DispatchMessageW(&m);
    }
    KillTimer(nullptr, timer);
    return done();
  }
  static std::vector<UINT> Messages() {
    std::vector<UINT> out;
    for (auto& m : g_log) out.push_back(m.message);
    return out;
  }
  HWND hwnd = nullptr;
};

TEST_F(FrameTest, InputIsHitTestedIntoClientOrNonClientMessages) {
  struct Case {
    int x, y;
    UINT want;
    WPARAM hit;
    HCURSOR cursor;
  };
  const Case cases[] = {
      {30, 30, WM_LBUTTONDOWN, MK_LBUTTON, nullptr},  // client: the class has no cursor, none is set
      {1, 30, WM_NCLBUTTONDOWN, HTLEFT, LoadCursorW(nullptr, IDC_SIZEWE)},
      {62, 30, WM_NCLBUTTONDOWN, HTNOWHERE, LoadCursorW(nullptr, IDC_ARROW)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Pump();
    g_log.clear();
    SetCursor(nullptr);
    HeadlessInjectMouse(hwnd, WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
    Pump();
    ASSERT_EQ(Messages(), std::vector<UINT>{c.want});
    EXPECT_EQ(g_log[0].wParam, c.hit);
    // Non-client messages carry the screen point.
    EXPECT_EQ(g_log[0].lParam, c.want == WM_LBUTTONDOWN ? MAKELPARAM(c.x, c.y) : MAKELPARAM(100 + c.x, 200 + c.y));
    EXPECT_EQ(GetCursor(), c.cursor);
    const DWORD pos = GetMessagePos();
    EXPECT_EQ(GET_X_LPARAM(pos), 100 + c.x);
    HeadlessInjectMouse(hwnd, WM_LBUTTONUP, c.x, c.y);
    Pump();
  }

  // A window holding the mouse gets client input wherever the pointer is.
  SetCapture(hwnd);
  g_log.clear();
  HeadlessInjectMouse(hwnd, WM_MOUSEMOVE, 1, 30, MK_LBUTTON);
  Pump();
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_MOUSEMOVE});
  ReleaseCapture();

  // A peek sees input as it came; the retrieval that removes it hit-tests it.
  g_log.clear();
  HeadlessInjectMouse(hwnd, WM_MOUSEMOVE, 1, 31);
  MSG peeked;
  ASSERT_TRUE(PeekMessageW(&peeked, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
  EXPECT_EQ(peeked.message, (UINT)WM_MOUSEMOVE);
  Pump();
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_NCMOUSEMOVE});
  EXPECT_EQ(HeadlessGetNativeState(hwnd).cursor, LoadCursorW(nullptr, IDC_SIZEWE));
}

TEST_F(FrameTest, EdgesResizeAndCaptionsMoveThroughTheWindowSystem) {
  Pump();
  HeadlessInjectMouse(hwnd, WM_LBUTTONDOWN, 1, 30, MK_LBUTTON);
  HeadlessInjectMouse(hwnd, WM_LBUTTONDOWN, 30, 1, MK_LBUTTON);
  Pump();
  HeadlessNativeState s = HeadlessGetNativeState(hwnd);
  EXPECT_EQ(s.resizeEdge, WMSZ_LEFT);
  EXPECT_EQ(s.moveDrags, 1);

  // Every edge maps to its side; a window without a sizing frame, or maximised, keeps its size.
  for (int hit = HTLEFT; hit <= HTBOTTOMRIGHT; ++hit) {
    DefWindowProcW(hwnd, WM_NCLBUTTONDOWN, hit, 0);
    EXPECT_EQ(HeadlessGetNativeState(hwnd).resizeEdge, hit - HTLEFT + WMSZ_LEFT);
  }
  HWND fixed = Make(0, 300);
  DefWindowProcW(fixed, WM_NCLBUTTONDOWN, HTRIGHT, 0);
  EXPECT_EQ(HeadlessGetNativeState(fixed).resizeEdge, 0);
  DestroyWindow(fixed);
  ShowWindow(hwnd, SW_MAXIMIZE);
  DefWindowProcW(hwnd, WM_NCLBUTTONDOWN, HTTOP, 0);
  EXPECT_EQ(HeadlessGetNativeState(hwnd).resizeEdge, WMSZ_BOTTOMRIGHT);  // unchanged
}

// A window that can be sized tells the window system its limits; other windows
// tell it none.
TEST_F(FrameTest, SizeLimitsReachTheWindowSystem) {
  struct Case {
    DWORD style;
    POINT minTrack, maxTrack;
    SIZE wantMin, wantMax;
  };
  const Case cases[] = {
      {WS_POPUP | WS_THICKFRAME, {120, 90}, {400, 300}, {120, 90}, {400, 300}},
      {WS_POPUP | WS_THICKFRAME, {120, 90}, {0, 0}, {120, 90}, {0, 0}},         // no largest size
      {WS_POPUP | WS_THICKFRAME, {120, 90}, {100, 300}, {120, 90}, {120, 300}},  // never below the least
      {WS_OVERLAPPED, {120, 90}, {400, 300}, {120, 90}, {400, 300}},
      {WS_POPUP, {120, 90}, {400, 300}, {0, 0}, {0, 0}},  // no frame: its size is the program's alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    g_minTrack = c.minTrack;
    g_maxTrack = c.maxTrack;
    HWND w = CreateWindowExW(0, L"HeadlessLimited", L"limited", c.style | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    HeadlessNativeState s = HeadlessGetNativeState(w);
    EXPECT_EQ(s.minSize.cx, c.wantMin.cx);
    EXPECT_EQ(s.minSize.cy, c.wantMin.cy);
    EXPECT_EQ(s.maxSize.cx, c.wantMax.cx);
    EXPECT_EQ(s.maxSize.cy, c.wantMax.cy);
    DestroyWindow(w);
  }

  // Taking a sizing frame brings the limits, losing it takes them away.
  g_minTrack = POINT{120, 90};
  g_maxTrack = POINT{0, 0};
  HWND w = CreateWindowExW(0, L"HeadlessLimited", L"limited", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  SetWindowLongPtrW(w, GWL_STYLE, WS_POPUP | WS_THICKFRAME);
  EXPECT_EQ(HeadlessGetNativeState(w).minSize.cx, 120);
  SetWindowLongPtrW(w, GWL_STYLE, WS_POPUP);
  EXPECT_EQ(HeadlessGetNativeState(w).minSize.cx, 0);
  DestroyWindow(w);
  g_minTrack = g_maxTrack = POINT{0, 0};
}

// Whatever size the window system gives a window, within its limits or not
// (no window manager keeps to them), is the window's size, and the window hears
// of it; the program's own calls still keep to the limits.
TEST_F(FrameTest, TheWindowSystemsSizesAreTheWindows) {
  g_minTrack = POINT{120, 90};
  g_maxTrack = POINT{400, 300};
  HWND w = CreateWindowExW(0, L"HeadlessLimited", L"limited", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 10, 10, 200,
                           150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  const RECT given[] = {
      {30, 40, 330, 290},  // within the limits
      {30, 40, 110, 80},   // below the least
      {0, 0, 640, 480},    // above the largest
      {5, 6, 85, 46},      // moved as well
  };
  for (const RECT& r : given) {
    SCOPED_TRACE(r.right - r.left);
    g_sizes.clear();
    HeadlessInjectMove(w, r);
    RECT now{};
    GetWindowRect(w, &now);
    EXPECT_EQ(now.left, r.left);
    EXPECT_EQ(now.top, r.top);
    EXPECT_EQ(now.right, r.right);
    EXPECT_EQ(now.bottom, r.bottom);
    ASSERT_FALSE(g_sizes.empty());
    EXPECT_EQ(g_sizes.back(), MAKELPARAM(r.right - r.left, r.bottom - r.top));
    cairo_surface_t* shown = HeadlessCopyWindowSurface(w);
    ASSERT_TRUE(shown);
    EXPECT_EQ(cairo_image_surface_get_width(shown), r.right - r.left);
    EXPECT_EQ(cairo_image_surface_get_height(shown), r.bottom - r.top);
    cairo_surface_destroy(shown);
  }
  MoveWindow(w, 0, 0, 50, 50, TRUE);
  RECT now{};
  GetWindowRect(w, &now);
  EXPECT_EQ(now.right - now.left, 120);
  EXPECT_EQ(now.bottom - now.top, 90);
  DestroyWindow(w);
  g_minTrack = g_maxTrack = POINT{0, 0};
}

TEST_F(FrameTest, IconsAreKeptByKindAndShownByTheWindowSystem) {
  std::vector<uint32_t> big(32 * 32, 0xFF336699u), small(16 * 16, 0x80000000u);
  HICON bigIcon = Win32CreateIconFromPixels(32, 32, big.data());
  HICON smallIcon = Win32CreateIconFromPixels(16, 16, small.data());
  ASSERT_TRUE(bigIcon && smallIcon);
  EXPECT_FALSE(Win32CreateIconFromPixels(0, 16, small.data()));
  SIZE size{};
  ASSERT_TRUE(Win32GetIconSize(smallIcon, &size));
  EXPECT_EQ(size.cx, 16);

  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, (LPARAM)bigIcon), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_SMALL, (LPARAM)smallIcon), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), (LRESULT)bigIcon);
  HeadlessNativeState s = HeadlessGetNativeState(hwnd);
  EXPECT_EQ(s.iconSize[ICON_BIG].cx, 32);
  EXPECT_EQ(s.iconSize[ICON_SMALL].cy, 16);

  // The window system keeps its own copy: destroying the icon after use is safe.
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, 0), (LRESULT)bigIcon);
  EXPECT_TRUE(DestroyIcon(bigIcon));
  EXPECT_FALSE(DestroyIcon(bigIcon));
  EXPECT_FALSE(Win32GetIconSize(bigIcon, &size));
  s = HeadlessGetNativeState(hwnd);
  EXPECT_EQ(s.iconSize[ICON_BIG].cx, 0);
  EXPECT_EQ(s.iconSize[ICON_SMALL].cx, 16);
  DestroyWindow(hwnd);
  EXPECT_TRUE(DestroyIcon(smallIcon));
}

TEST_F(FrameTest, HoverArrivesOnceAfterARestAndEndsWhenThePointerLeaves) {
  Pump();
  HeadlessInjectMouse(hwnd, WM_MOUSEMOVE, 20, 20);
  Pump();
  TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER | TME_LEAVE, hwnd, 20};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  HeadlessInjectMouse(hwnd, WM_MOUSEMOVE, 21, 21, MK_SHIFT);  // within the slack: still resting
  g_log.clear();
  auto hovers = [] {
    int n = 0;
    for (auto& m : g_log) n += m.message == WM_MOUSEHOVER;
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return hovers() == 1; }));
  const MSG hover = *std::find_if(g_log.begin(), g_log.end(), [](const MSG& m) { return m.message == WM_MOUSEHOVER; });
  EXPECT_EQ(hover.lParam, MAKELPARAM(21, 21));
  EXPECT_EQ(hover.wParam, (WPARAM)MK_SHIFT);
  PumpUntil([] { return false; }, 5);
  EXPECT_EQ(hovers(), 1);  // once per TrackMouseEvent

  // Leaving ends hover tracking; leave tracking still reports the leave.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  HeadlessInjectMouseLeave(hwnd);
  g_log.clear();
  PumpUntil([] { return false; }, 5);
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_MOUSELEAVE});

  // Cancelled hover tracking stays quiet.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  TRACKMOUSEEVENT cancel{sizeof cancel, TME_CANCEL | TME_HOVER, hwnd, 0};
  ASSERT_TRUE(TrackMouseEvent(&cancel));
  g_log.clear();
  PumpUntil([] { return false; }, 5);
  EXPECT_EQ(hovers(), 0);
}

}  // namespace
