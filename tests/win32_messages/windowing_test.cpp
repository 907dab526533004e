// Window state kept by the layer, without a native driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/driver.h"
#include "win32/windows.h"
#include "../support/test_window_class.h"

// Found by argument lookup, so it lives beside RECT.
static bool operator==(const RECT& a, const RECT& b) {
  // Two rectangles compare equal only when all four edges match, which lets EXPECT_EQ compare RECT
  // values and print the case that failed.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// LoggingProc appends every message it receives here; TearDown sets it back to null after
// destroying the window, so later messages never reach a vector that is gone.
std::vector<MSG>* g_log = nullptr;
// LoggingProc copies this minimum track size into WM_GETMINMAXINFO only when its x is nonzero;
// SetUp zeroes it so one test's limit never carries into the next.
MINMAXINFO g_minmax{};

// Logs the message, answers WM_GETMINMAXINFO itself, and passes everything else to DefWindowProcW
// so default handling such as focus on activation and validation on paint still runs.
LRESULT CALLBACK LoggingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_log) g_log->push_back(MSG{h, m, w, l, 0, {0, 0}, 0});
  if (m == WM_GETMINMAXINFO) {
    // For this message lParam points at the MINMAXINFO the layer reads back after the call
    // returns.
    auto* mmi = (MINMAXINFO*)l;
    if (g_minmax.ptMinTrackSize.x) mmi->ptMinTrackSize = g_minmax.ptMinTrackSize;
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

class WindowingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static makes registration run once per process; every later SetUp reuses that first
    // result.
    static bool registered = RegisterTestWindowClass(L"LumivexStateWindow", LoggingProc);
    ASSERT_TRUE(registered);
    // Creation messages are logged too, but the log is cleared at the end of SetUp, so each test
    // starts from an empty log.
    g_log = &log;
    g_minmax = MINMAXINFO{};
    // A hidden popup at (10,20) sized 300x200, so its window rect is {10,20,310,220}, the rect
    // MinimiseMaximiseRestore expects back after the final restore.
    hwnd = CreateWindowExW(0, L"LumivexStateWindow", L"Main", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    log.clear();
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    g_log = nullptr;
    MSG m;
    // Drains anything still queued, such as WM_PAINT, so it cannot be dispatched during the next
    // test.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Returns the first logged message with this id, or null; callers assert non-null before reading
  // its fields.
  const MSG* Find(UINT msg) const {
    for (auto& m : log)
      if (m.message == msg) return &m;
    return nullptr;
  }
  RECT Rect() const {
    RECT r;
    GetWindowRect(hwnd, &r);
    return r;
  }
  std::vector<MSG> log;
  HWND hwnd = nullptr;
};

TEST_F(WindowingTest, ShowHideAndActivation) {
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // ShowWindow returns the previous visibility: false here because the window was hidden, true on
  // the SW_HIDE call below.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));  // was hidden
  EXPECT_TRUE(IsWindowVisible(hwnd));
  ASSERT_TRUE(Find(WM_SHOWWINDOW));
  EXPECT_EQ(Find(WM_SHOWWINDOW)->wParam, (WPARAM)TRUE);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_EQ(GetForegroundWindow(), hwnd);
  EXPECT_EQ(GetFocus(), hwnd);  // the default WM_ACTIVATE handling
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // Hiding the active window leaves no active window and no focus.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  log.clear();
  // The log was just cleared, so the missing WM_ACTIVATE shows that SW_SHOWNOACTIVATE makes the
  // window visible without activating it.
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_FALSE(Find(WM_ACTIVATE));
}

// What a raised window hands the keyboard to: the dialog running over it.
TEST_F(WindowingTest, LastActivePopupIsTheDialogOverTheWindow) {
  // Each call creates a hidden 50x50 popup owned by the given window.
  auto popup = [](HWND owner) {
    return CreateWindowExW(0, L"LumivexStateWindow", L"", WS_POPUP, 0, 0, 50, 50, owner, nullptr, nullptr, nullptr);
  };
  ShowWindow(hwnd, SW_SHOW);
  EXPECT_EQ(GetLastActivePopup(hwnd), hwnd);
  // Ownership chain: first and second are owned by the main window, and inner is owned by first.
  HWND first = popup(hwnd), second = popup(hwnd), inner = popup(first);
  ShowWindow(first, SW_SHOW);
  EXPECT_EQ(GetLastActivePopup(hwnd), first);
  ShowWindow(inner, SW_SHOW);  // owned by the first: the main window owns it too
  EXPECT_EQ(GetLastActivePopup(hwnd), inner);
  EXPECT_EQ(GetLastActivePopup(first), inner);
  // second has never been shown, so nothing over it is newer and it is its own answer.
  EXPECT_EQ(GetLastActivePopup(second), second);
  // The window itself active again: while it is enabled it is its own answer,
  // while something modal holds it the newest window up over it is.
  SetActiveWindow(hwnd);
  EXPECT_EQ(GetLastActivePopup(hwnd), hwnd);
  EnableWindow(hwnd, FALSE);
  // With the main window disabled, the answer is the newest shown popup in its owned chain, here
  // inner.
  EXPECT_EQ(GetLastActivePopup(hwnd), inner);
  DestroyWindow(inner);
  // Destroying inner makes first the newest remaining popup.
  EXPECT_EQ(GetLastActivePopup(hwnd), first);
  ShowWindow(second, SW_SHOWNOACTIVATE);
  // Showing second, even without activating it, makes it the newest window over the main one.
  EXPECT_EQ(GetLastActivePopup(hwnd), second);
  EnableWindow(second, FALSE);
  // A disabled popup is skipped, so the answer falls back to first.
  EXPECT_EQ(GetLastActivePopup(hwnd), first);
  DestroyWindow(first);
  DestroyWindow(second);
  // With every popup gone, the window answers for itself, even while it is still disabled.
  EXPECT_EQ(GetLastActivePopup(hwnd), hwnd);
  EnableWindow(hwnd, TRUE);
}

// The window system activating a window that a modal popup holds (a window
// manager focusing what is clicked) activates the popup instead, whether the
// popup's own deactivation came first or not.
TEST_F(WindowingTest, TheSystemsActivationOfAHeldWindowGoesToItsPopup) {
  HWND box = CreateWindowExW(0, L"LumivexStateWindow", L"", WS_POPUP, 0, 0, 50, 50, hwnd, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  ShowWindow(box, SW_SHOW);
  // Disabling the owner while its shown popup is active leaves box active, which the ASSERT below
  // checks before the loop.
  EnableWindow(hwnd, FALSE);
  ASSERT_EQ(GetActiveWindow(), box);
  // Both orders in which the driver may report the change are tried against the same state.
  for (bool boxDeactivatedFirst : {true, false}) {
    SCOPED_TRACE(boxDeactivatedFirst ? "the box's deactivation first" : "the main window's activation first");
    if (boxDeactivatedFirst) Win32DriverActivated(box, false);
    // Cleared here so the check below sees only the messages caused by this activation report.
    log.clear();
    Win32DriverActivated(hwnd, true);
    EXPECT_EQ(GetActiveWindow(), box);
    for (const MSG& m : log)
      EXPECT_FALSE(m.hwnd == hwnd && m.message == WM_ACTIVATE && LOWORD(m.wParam) != WA_INACTIVE)
          << "the held window was told it is active";
  }
  // Enabled again, the window takes the system's activation itself.
  EnableWindow(hwnd, TRUE);
  // Once enabled, the main window keeps the reported activation instead of passing it to box.
  Win32DriverActivated(hwnd, true);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  DestroyWindow(box);
}

TEST_F(WindowingTest, SetWindowPosSendsMoveAndSize) {
  // Position (50,60) and size 400x250 give right 50+400=450 and bottom 60+250=310.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 50, 60, 400, 250, SWP_NOZORDER));
  EXPECT_EQ(Rect(), (RECT{50, 60, 450, 310}));
  ASSERT_TRUE(Find(WM_MOVE) && Find(WM_SIZE));
  // MAKELPARAM packs x in the low word and y in the high word.
  EXPECT_EQ(Find(WM_MOVE)->lParam, MAKELPARAM(50, 60));
  EXPECT_EQ(Find(WM_SIZE)->lParam, MAKELPARAM(400, 250));
  EXPECT_EQ(Find(WM_SIZE)->wParam, (WPARAM)SIZE_RESTORED);
  log.clear();
  // Neither moving nor sizing must produce neither WM_MOVE nor WM_SIZE.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(Find(WM_SIZE));
  EXPECT_FALSE(Find(WM_MOVE));
  // Minimum track size from WM_GETMINMAXINFO limits resizing.
  g_minmax.ptMinTrackSize = POINT{320, 240};
  SetWindowLongPtrW(hwnd, GWL_STYLE, WS_POPUP | WS_THICKFRAME);
  // Asks for 100x100, but the 320x240 minimum supplied through LoggingProc wins, giving
  // {0,0,320,240}.
  MoveWindow(hwnd, 0, 0, 100, 100, TRUE);
  EXPECT_EQ(Rect(), (RECT{0, 0, 320, 240}));
  // HWND_TOPMOST sets WS_EX_TOPMOST in the extended style, and HWND_NOTOPMOST below clears it.
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowingTest, MinimiseMaximiseRestore) {
  ShowWindow(hwnd, SW_SHOW);
  ShowWindow(hwnd, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(hwnd));
  // The default monitor's work area is 1920x1040, 40 pixels shorter than the 1080-pixel screen
  // checked in the Monitors test.
  EXPECT_EQ(Rect(), (RECT{0, 0, 1920, 1040}));  // the work area of the default monitor
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  log.clear();
  // The first restore from minimised returns to the maximised state the window had before.
  ShowWindow(hwnd, SW_RESTORE);  // back to maximised, as it was before
  EXPECT_TRUE(IsZoomed(hwnd));
  EXPECT_FALSE(IsIconic(hwnd));
  ASSERT_TRUE(Find(WM_SIZE));
  EXPECT_EQ(Find(WM_SIZE)->wParam, (WPARAM)SIZE_MAXIMIZED);
  // A second restore leaves maximised and returns to the rect from SetUp, {10,20,310,220}, ending
  // with a SIZE_RESTORED WM_SIZE.
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(hwnd));
  EXPECT_EQ(Rect(), (RECT{10, 20, 310, 220}));
  EXPECT_EQ(log.back().message, (UINT)WM_SIZE);
  EXPECT_EQ(log.back().wParam, (WPARAM)SIZE_RESTORED);
}

TEST_F(WindowingTest, EnableTextAndFind) {
  // EnableWindow returns whether the window was disabled before: false on this first call, true on
  // the re-enable below.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  ASSERT_TRUE(Find(WM_ENABLE));
  EXPECT_EQ(Find(WM_ENABLE)->wParam, (WPARAM)FALSE);
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(IsWindowEnabled(GetDesktopWindow()));

  // One thousand non-ASCII characters check that the title is neither cut short nor narrowed.
  std::wstring longTitle(1000, L'图');
  ASSERT_TRUE(SetWindowTextW(hwnd, longTitle.c_str()));
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 1000);
  std::vector<WCHAR> buf(1001);
  EXPECT_EQ(GetWindowTextW(hwnd, buf.data(), (int)buf.size()), 1000);
  EXPECT_EQ(std::wstring(buf.data()), longTitle);
  WCHAR small[4];
  // A four-character buffer holds three characters plus the terminator, so three is returned.
  EXPECT_EQ(GetWindowTextW(hwnd, small, 4), 3);
  EXPECT_EQ(std::wstring(small), L"图图图");

  SetWindowTextW(hwnd, L"提示");
  // The class name is given in lower case, so class matching is case-insensitive.
  EXPECT_EQ(FindWindowW(L"lumivexstatewindow", L"提示"), hwnd);
  // A null class name matches a window of any class.
  EXPECT_EQ(FindWindowW(nullptr, L"提示"), hwnd);
  EXPECT_EQ(FindWindowW(L"LumivexStateWindow", L"other"), nullptr);
}

TEST_F(WindowingTest, FindsByAClassNameOfAnyLengthOrByTheClassAtom) {
  // A 300-character class name checks that names of any length register and match.
  const std::wstring longName(300, L'类');
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = longName.c_str();
  const ATOM atom = RegisterClassExW(&wc);
  ASSERT_NE(atom, 0);
  HWND other = CreateWindowExW(0, longName.c_str(), L"Other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_TRUE(other);
  EXPECT_EQ(FindWindowW(longName.c_str(), nullptr), other);
  // MAKEINTATOM finds the window by the atom RegisterClassExW returned instead of by name.
  EXPECT_EQ(FindWindowW(MAKEINTATOM(atom), nullptr), other);
  // The fixture's window has the title but another class.
  EXPECT_EQ(FindWindowW(MAKEINTATOM(atom), L"Main"), nullptr);
  EXPECT_EQ(FindWindowW(L"NoSuchClass", nullptr), nullptr);
  DestroyWindow(other);
  // The window is destroyed before its class is unregistered.
  EXPECT_TRUE(UnregisterClassW(longName.c_str(), nullptr));
}

TEST_F(WindowingTest, ChildCoordinatesAndFocus) {
  // The child sits at (5,7) inside a parent at (10,20), so its screen rect is {15,27,65,67}.
  HWND child = CreateWindowExW(0, L"LumivexStateWindow", L"", WS_CHILD | WS_VISIBLE, 5, 7, 50, 40, hwnd, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(child);
  RECT rc;
  GetWindowRect(child, &rc);
  EXPECT_EQ(rc, (RECT{15, 27, 65, 67}));
  GetClientRect(child, &rc);
  EXPECT_EQ(rc, (RECT{0, 0, 50, 40}));
  POINT pt{1, 2};
  // Client point (1,2) plus the child's screen origin (15,27) gives (16,29).
  ClientToScreen(child, &pt);
  EXPECT_EQ(pt.x, 16);
  EXPECT_EQ(pt.y, 29);
  // Subtracting the parent's client origin (10,20), which matches its window origin for this
  // borderless popup, gives (6,9).
  ScreenToClient(hwnd, &pt);
  EXPECT_EQ(pt.x, 6);
  EXPECT_EQ(pt.y, 9);
  EXPECT_TRUE(IsChild(hwnd, child));
  EXPECT_EQ(GetAncestor(child, GA_ROOT), hwnd);

  log.clear();
  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
  EXPECT_EQ(GetActiveWindow(), hwnd);  // focusing a child activates its top-level window
  EXPECT_EQ(log.back().message, (UINT)WM_SETFOCUS);
  EXPECT_EQ(log.back().hwnd, child);
  // SetCapture returns the window that held the capture before, and here none did.
  EXPECT_EQ(SetCapture(child), nullptr);
  EXPECT_EQ(GetCapture(), child);
  EnableWindow(hwnd, FALSE);  // disabling takes focus and capture away
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EnableWindow(hwnd, TRUE);
}

TEST_F(WindowingTest, InvalidatedVisibleWindowGetsOnePaint) {
  // SW_SHOWNA shows the window without activating it, and the newly shown window needs painting.
  ShowWindow(hwnd, SW_SHOWNA);
  MSG m;
  int paints = 0;
  // Each message is dispatched so the default procedure validates the window; without that,
  // WM_PAINT would keep coming back and the count would not stop at one.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_PAINT) ++paints;
    DispatchMessageW(&m);  // the default procedure validates
  }
  EXPECT_EQ(paints, 1);
  RECT part{10, 10, 20, 20};
  // Invalidating the same rect twice leaves an update rect equal to that rect alone.
  InvalidateRect(hwnd, &part, FALSE);
  InvalidateRect(hwnd, &part, FALSE);
  RECT upd;
  EXPECT_TRUE(GetUpdateRect(hwnd, &upd, FALSE));
  EXPECT_EQ(upd, part);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  EXPECT_EQ(WindowFromDC(dc), hwnd);
  EXPECT_EQ(ps.rcPaint, part);
  EXPECT_EQ(Win32DcCairo(dc), nullptr);  // no driver, no surface
  EndPaint(hwnd, &ps);
  // EndPaint validated the region, so no update rect remains and no WM_PAINT is pending.
  EXPECT_FALSE(GetUpdateRect(hwnd, &upd, FALSE));
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST(Monitors, DefaultMonitorAndMetrics) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, (RECT{0, 0, 1920, 1040}));
  // (5000,5000) lies on no monitor: MONITOR_DEFAULTTONULL gives null, and MONITOR_DEFAULTTONEAREST
  // below gives the primary one.
  HMONITOR far = MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL);
  EXPECT_EQ(far, nullptr);
  HMONITOR near = MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(near, &mi));
  EXPECT_EQ(mi.rcWork, work);
  EXPECT_EQ(mi.dwFlags, (DWORD)MONITORINFOF_PRIMARY);
  // A handle that names no monitor makes GetMonitorInfoW fail.
  EXPECT_FALSE(GetMonitorInfoW((HMONITOR)(uintptr_t)99, &mi));
}

TEST(DroppedFiles, QueryHelpers) {
  HDROP drop = Win32CreateDrop({L"/tmp/a.png", L"/home/图片/b.jpg"}, POINT{3, 4});
  // Index 0xFFFFFFFF asks for the file count instead of a name.
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  // With a null buffer the call returns the length without the terminator: "/home/图片/b.jpg" is 14
  // characters.
  EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 14u);
  std::vector<WCHAR> buf(15);
  EXPECT_EQ(DragQueryFileW(drop, 1, buf.data(), 15), 14u);
  EXPECT_EQ(std::wstring(buf.data()), L"/home/图片/b.jpg");
  WCHAR cut[5];
  // A five-character buffer takes four characters plus the terminator, so the path is cut to
  // "/tmp".
  EXPECT_EQ(DragQueryFileW(drop, 0, cut, 5), 4u);
  EXPECT_EQ(std::wstring(cut), L"/tmp");
  // Index 2 is one past the last file and gives 0.
  EXPECT_EQ(DragQueryFileW(drop, 2, buf.data(), 15), 0u);
  POINT pt;
  ASSERT_TRUE(DragQueryPoint(drop, &pt));
  EXPECT_EQ(pt.x, 3);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u);  // a finished handle is dead
  DragFinish(drop);
}

}  // namespace
