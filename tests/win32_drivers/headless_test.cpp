// The headless driver: window surfaces painted through WM_PAINT, PNG output,
// injected input and dropped files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/drop_target.h"
#include "win32/cairo_dc.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/win32_testing.h"
#include "win32/windows.h"

namespace {

// Each message Proc records, in arrival order. Tests clear it right before injecting, so indexes
// such as g_log[0] refer to the injected input and not to creation or paint traffic.
std::vector<MSG> g_log;

// Both test classes share this procedure. WM_PAINT draws a fixed picture and the listed input and
// close messages are recorded. Every message, recorded or not, still goes on to DefWindowProcW,
// which is what turns WM_SYSCOMMAND into WM_CLOSE and lets WM_CLOSE destroy the window.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      // When GetWindowCairo gives no context, nothing is drawn, but BeginPaint and EndPaint still
      // pair up.
      if (cairo_t* cr = GetWindowCairo(dc)) {
        RECT rc;
        GetClientRect(h, &rc);
        cairo_set_source_rgb(cr, 0, 0, 1);  // blue background
        cairo_paint(cr);
        cairo_set_source_rgba(cr, 1, 0, 0, 0.5);  // half-transparent red square at (10,10)
        // SOURCE makes the square replace the blue instead of blending over it, so its pixels hold
        // the half-transparent red itself (premultiplied 0x80800000) rather than a red-blue mix.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, 10, 10, 20, 20);
        cairo_fill(cr);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
    case WM_DROPFILES:
    case WM_SYSCOMMAND:
    case WM_CLOSE:
      // Time and point are zeroed; tests only look at hwnd, message, wParam and lParam.
      g_log.push_back(MSG{h, m, w, l, 0, {0, 0}, 0});
      break;
  }
  return DefWindowProcW(h, m, w, l);
}

class HeadlessTest : public ::testing::Test {
 protected:
  // Runs once for the suite and starts the headless driver before any class is registered. The two
  // classes differ only in CS_DBLCLKS, so the mouse test can compare double-click delivery with
  // and without it.
  static void SetUpTestSuite() {
    Win32StartHeadlessDriver();
    // The cast gives both pairs the same second type as 0u, so the braced list deduces a single
    // pair type.
    for (auto [name, style] : {std::pair{L"HeadlessPlain", 0u}, std::pair{L"HeadlessDbl", (UINT)CS_DBLCLKS}}) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.style = style;
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = name;
      RegisterClassExW(&wc);
    }
  }
  // Every test starts from an empty log and a fresh visible 64x48 popup placed at screen
  // (100,200).
  void SetUp() override {
    g_log.clear();
    hwnd = Make(L"HeadlessPlain");
  }
  void TearDown() override {
    // A test may already have destroyed hwnd (the close test does), hence the IsWindow guard. The
    // pump then drains whatever is still queued, so nothing spills into the next test's log.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    Pump();
  }
  // The default origin (100,200) is what the screen-coordinate expectations build on; for example,
  // client (5,6) becomes screen (105,206).
  static HWND Make(LPCWSTR cls, int x = 100, int y = 200, int w = 64, int h = 48) {
    return CreateWindowExW(0, cls, L"headless", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr,
                           nullptr);
  }
  // Drains without blocking. TranslateMessage is what turns injected key-downs into WM_CHAR.
  static void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // Message ids only, in order, for comparing whole sequences.
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (auto& m : g_log) out.push_back(m.message);
    return out;
  }
  HWND hwnd = nullptr;
};

// Reads one pixel as cairo's native 32-bit word. Flushing first makes pending drawing visible in
// the data, and the row start uses the stride rather than width*4. There is no bounds check, so x
// and y must lie inside the surface.
uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<uint32_t*>(row)[x];
}

TEST_F(HeadlessTest, PaintedSurfaceGoesToPng) {
  ASSERT_TRUE(hwnd);
  TempDir temp;
  const std::filesystem::path dir = temp.path();
  std::string png = (dir / "window.png").string();
  // Nothing pumped yet: writing paints what is pending first.
  ASSERT_TRUE(HeadlessWriteWindowPng(hwnd, png));
  // The PNG is read back, so these checks cover the written file and not the window's live
  // surface.
  cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(img), 64);
  EXPECT_EQ(cairo_image_surface_get_height(img), 48);
  EXPECT_EQ(PixelAt(img, 0, 0), 0xFF0000FFu);    // opaque blue
  EXPECT_EQ(PixelAt(img, 15, 15), 0x80800000u);  // premultiplied half red
  cairo_surface_destroy(img);

  // A resize gives the window a surface of its new size.
  MoveWindow(hwnd, 0, 0, 30, 20, TRUE);
  // The copy belongs to the test, which releases it with cairo_surface_destroy.
  cairo_surface_t* copy = HeadlessCopyWindowSurface(hwnd);
  ASSERT_TRUE(copy);
  EXPECT_EQ(cairo_image_surface_get_width(copy), 30);
  EXPECT_EQ(cairo_image_surface_get_height(copy), 20);
  cairo_surface_destroy(copy);
}

TEST_F(HeadlessTest, ChildWindowIsCutFromItsTopLevel) {
  // Pumping first lets the top-level paint before the child covers part of it.
  Pump();
  HWND child = CreateWindowExW(0, L"HeadlessPlain", L"", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, hwnd, nullptr,
                               nullptr, nullptr);
  cairo_surface_t* s = HeadlessCopyWindowSurface(child);
  ASSERT_TRUE(s);
  // The copy has the child's size (20), not the top-level's size.
  EXPECT_EQ(cairo_image_surface_get_width(s), 20);
  // The child painted its own red square at its (10,10): the top-level's (15,15).
  EXPECT_EQ(PixelAt(s, 12, 12), 0x80800000u);
  // Child (2,2) lies outside the square, which spans child 10..30, so it shows the blue
  // background.
  EXPECT_EQ(PixelAt(s, 2, 2), 0xFF0000FFu);
  cairo_surface_destroy(s);
  cairo_surface_t* whole = HeadlessCopyWindowSurface(hwnd);
  // Top-level (16,16) is child (11,11), inside the child's square, so the child's painting shows
  // in its top-level's surface too.
  EXPECT_EQ(PixelAt(whole, 16, 16), 0x80800000u);
  cairo_surface_destroy(whole);
}

TEST_F(HeadlessTest, MouseInputArrivesWithClientCoordinates) {
  // Pumping and then clearing leaves only the injected input in the log.
  Pump();
  g_log.clear();
  HeadlessInjectMouse(hwnd, WM_MOUSEMOVE, 1, 1);
  HeadlessInjectMouse(hwnd, WM_MOUSEMOVE, 3, 4);  // coalesced with the first move
  HeadlessInjectMouse(hwnd, WM_LBUTTONDOWN, 5, 6, MK_LBUTTON);
  HeadlessInjectMouse(hwnd, WM_LBUTTONUP, 5, 6);
  HeadlessInjectMouse(hwnd, WM_LBUTTONDBLCLK, 5, 6, MK_LBUTTON);  // class without CS_DBLCLKS
  HeadlessInjectMouse(hwnd, WM_MOUSEWHEEL, 5, 6, 0, -WHEEL_DELTA);
  Pump();
  // Only one move survives coalescing. The double click arrives as a second WM_LBUTTONDOWN because
  // this class lacks CS_DBLCLKS.
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                           WM_MOUSEWHEEL}));
  // The coalesced move keeps the latest position (3,4), not the first one.
  EXPECT_EQ(g_log[0].lParam, MAKELPARAM(3, 4));
  EXPECT_EQ(g_log[1].lParam, MAKELPARAM(5, 6));
  EXPECT_EQ(g_log[1].wParam, (WPARAM)MK_LBUTTON);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(g_log[4].wParam), -WHEEL_DELTA);
  // Client (5,6) plus the window origin (100,200).
  EXPECT_EQ(g_log[4].lParam, MAKELPARAM(105, 206));  // wheels carry screen coordinates
  POINT pt;
  GetCursorPos(&pt);
  // The cursor position follows the injected input, in screen coordinates.
  EXPECT_EQ(pt.x, 105);
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  EXPECT_TRUE(hand);
  // A resource id that is not a known cursor yields no cursor.
  EXPECT_FALSE(LoadCursorW(nullptr, MAKEINTRESOURCEW(12345)));
  // SetCursor returns the previous cursor, so restoring it hands back the hand.
  HCURSOR before = SetCursor(hand);
  EXPECT_EQ(SetCursor(before), hand);

  // A CS_DBLCLKS class receives the double click unchanged.
  HWND dbl = Make(L"HeadlessDbl");
  Pump();
  g_log.clear();
  HeadlessInjectMouse(dbl, WM_LBUTTONDBLCLK, 1, 1, MK_LBUTTON);
  Pump();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDBLCLK}));
  DestroyWindow(dbl);
}

TEST_F(HeadlessTest, CaptureLeaveTrackingAndDisabledWindows) {
  HWND other = Make(L"HeadlessPlain", 400, 400);
  Pump();
  g_log.clear();
  SetCapture(hwnd);
  // Other's client (1,2) is screen (401,402). Relative to hwnd at (100,200) that is (301,202), and
  // the message is addressed to hwnd.
  HeadlessInjectMouse(other, WM_LBUTTONUP, 1, 2);  // goes to the capture, in its coordinates
  Pump();
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].hwnd, hwnd);
  EXPECT_EQ(g_log[0].lParam, MAKELPARAM(301, 202));
  ReleaseCapture();

  // TME_LEAVE asks for a single WM_MOUSELEAVE.
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  g_log.clear();
  HeadlessInjectMouseLeave(hwnd);
  HeadlessInjectMouseLeave(hwnd);  // once per TrackMouseEvent
  Pump();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_MOUSELEAVE}));

  // A disabled window receives none of the mouse, key or close input, and since WM_CLOSE never
  // runs, the window survives.
  EnableWindow(hwnd, FALSE);
  g_log.clear();
  HeadlessInjectMouse(hwnd, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
  HeadlessInjectKey(hwnd, 'A', L'a');
  HeadlessInjectClose(hwnd);
  Pump();
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(IsWindow(hwnd));
  EnableWindow(hwnd, TRUE);
  DestroyWindow(other);
}

TEST_F(HeadlessTest, KeysBecomeCharactersForTheFocusWindow) {
  HWND child = CreateWindowExW(0, L"HeadlessPlain", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd, nullptr,
                               nullptr, nullptr);
  // Focus goes to the child, although keys are injected at the top-level; they are delivered to
  // the focus window.
  SetFocus(child);
  Pump();
  g_log.clear();
  HeadlessInjectKey(hwnd, 'A', L'a');
  // Text injection yields only a WM_CHAR carrying the character, with no key messages around it,
  // as the expected sequence shows.
  HeadlessInjectText(hwnd, L"图");
  Pump();
  // TranslateMessage puts the character right behind its key, ahead of the queued key-up.
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_CHAR}));
  for (auto& m : g_log) EXPECT_EQ(m.hwnd, child);
  EXPECT_EQ(g_log[0].wParam, (WPARAM)'A');
  EXPECT_EQ(g_log[1].wParam, (WPARAM)L'a');
  EXPECT_EQ(g_log[3].wParam, (WPARAM)L'图');
}

// The system's close command, whose default handling sends WM_CLOSE.
TEST_F(HeadlessTest, CloseButtonSendsTheCloseCommandThenWmClose) {
  HeadlessInjectClose(hwnd);
  Pump();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE}));
  // The default WM_CLOSE handling destroyed the window; TearDown's IsWindow guard copes with that.
  EXPECT_FALSE(IsWindow(hwnd));
}

// A drop target that records each callback as a string. The refs count it exposes comes from
// CountedDropTarget and is checked around register and revoke.
struct RecordingTarget : CountedDropTarget {
  std::vector<std::string> calls;
  std::vector<std::wstring> dropped;
  HRESULT DragEnter(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override {
    calls.push_back("enter " + std::to_string(pt.x) + "," + std::to_string(pt.y));
    DroppedFiles files = ReadDroppedFiles(data);
    // The failure is recorded as an unsigned decimal so the test can match DV_E_FORMATETC. An
    // empty file list sets DROPEFFECT_NONE, which is how an empty drag ends in "leave" instead of
    // "drop".
    if (FAILED(files.hr)) calls.push_back("no files " + std::to_string((uint32_t)files.hr));
    *effect = files.paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
    calls.push_back("over");
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragLeave() override {
    calls.push_back("leave");
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    calls.push_back("drop");
    dropped = ReadDroppedFiles(data).paths;
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
};

TEST_F(HeadlessTest, DroppedFilesReachTheWindow) {
  std::vector<std::wstring> files{L"/tmp/一.png", L"/tmp/two.jpg"};
  // Before DragAcceptFiles the window refuses the drop: the effect is NONE and no WM_DROPFILES is
  // queued.
  EXPECT_EQ(HeadlessDropFiles(hwnd, files, POINT{7, 8}), (DWORD)DROPEFFECT_NONE);
  DragAcceptFiles(hwnd, TRUE);
  EXPECT_EQ(HeadlessDropFiles(hwnd, files, POINT{7, 8}), (DWORD)DROPEFFECT_COPY);
  Pump();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_DROPFILES}));
  HDROP drop = (HDROP)g_log[0].wParam;
  // Index 0xFFFFFFFF with no buffer asks DragQueryFileW for the file count.
  ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  WCHAR name[64];
  DragQueryFileW(drop, 0, name, 64);
  EXPECT_EQ(std::wstring(name), files[0]);
  POINT pt;
  DragQueryPoint(drop, &pt);
  EXPECT_EQ(pt.x, 7);
  // As the receiver of WM_DROPFILES, the test releases the HDROP.
  DragFinish(drop);

  // A registered drop target takes precedence over WM_DROPFILES.
  RecordingTarget target;
  ASSERT_EQ(RegisterDragDrop(hwnd, &target), S_OK);
  // Registering takes one reference on the target; revoking gives it back (refs returns to 0).
  EXPECT_EQ(target.refs, 1u);
  EXPECT_EQ(RegisterDragDrop(hwnd, &target), DRAGDROP_E_ALREADYREGISTERED);
  g_log.clear();
  EXPECT_EQ(HeadlessDropFiles(hwnd, files, POINT{7, 8}), (DWORD)DROPEFFECT_COPY);
  // The enter point is in screen coordinates, (7,8) plus (100,200). With a target registered, no
  // WM_DROPFILES is posted.
  EXPECT_EQ(target.calls, (std::vector<std::string>{"enter 107,208", "over", "drop"}));
  EXPECT_EQ(target.dropped, files);
  // A drag without files brings a data object without CF_HDROP.
  target.calls.clear();
  EXPECT_EQ(HeadlessDropFiles(hwnd, {}, POINT{0, 0}), (DWORD)DROPEFFECT_NONE);
  // Enter reported NONE for the empty list, so the drag ends in leave and no drop happens.
  EXPECT_EQ(target.calls, (std::vector<std::string>{"enter 100,200",
                                                    "no files " + std::to_string((uint32_t)DV_E_FORMATETC), "leave"}));
  EXPECT_EQ(RevokeDragDrop(hwnd), S_OK);
  EXPECT_EQ(target.refs, 0u);
  EXPECT_EQ(RevokeDragDrop(hwnd), DRAGDROP_E_NOTREGISTERED);
  Pump();
  // Nothing was posted to the window through either registered drag.
  EXPECT_TRUE(g_log.empty());

  // Files dropped on a window that goes before it reads them are released with it.
  HeadlessDropFiles(hwnd, files, POINT{1, 1});
  // The WM_DROPFILES is still queued when the window goes.
  MSG pending;
  ASSERT_TRUE(PeekMessageW(&pending, hwnd, WM_DROPFILES, WM_DROPFILES, PM_NOREMOVE));
  DestroyWindow(hwnd);
  // Destroying the window released the queued HDROP, so querying it now reports zero files.
  EXPECT_EQ(DragQueryFileW((HDROP)pending.wParam, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST(DriverSelection, HeadlessOnlyWhenForcedAndNothingWithoutADisplay) {
  // Null means the variable is unset, which differs from the empty string used in the second case.
  struct Case {
    const char* display;
    const char* wayland;
    const char* forced;
    Win32DriverKind expected;
  };
  // None of these may start GTK: no display at all, one that cannot be opened,
  // or headless forced over one. Without a display and without the switch
  // nothing starts at all.
  for (Case c : {Case{nullptr, nullptr, nullptr, Win32DriverKind::None},
                 Case{"", "", "0", Win32DriverKind::None},
                 Case{nullptr, "lumivex-no-such-compositor", nullptr, Win32DriverKind::None},
                 Case{":4242", nullptr, "1", Win32DriverKind::Headless},
                 Case{nullptr, "wayland-42", "1", Win32DriverKind::Headless}}) {
    // A null value unsets the variable instead of setting it to an empty string.
    auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    set("DISPLAY", c.display);
    set("WAYLAND_DISPLAY", c.wayland);
    set("LUMIVEX_HEADLESS", c.forced);
    // The streamed text names the failing case.
    EXPECT_EQ(Win32StartDriver(), c.expected) << (c.display ? c.display : "-") << " " << (c.forced ? c.forced : "-");
  }
  // The driver in use stays the headless one of the forced cases.
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
}

TEST_F(HeadlessTest, MonitorAndFileChooserHook) {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The headless monitor's work area ends at 1040 and the screen is 1920 wide; maximizing fills
  // exactly that work area.
  EXPECT_EQ(work.bottom, 1040);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  ShowWindow(hwnd, SW_MAXIMIZE);
  RECT rc;
  GetWindowRect(hwnd, &rc);
  EXPECT_EQ(rc.right - rc.left, 1920);
  EXPECT_EQ(rc.bottom - rc.top, 1040);

  // The hook stands in for the dialog. It checks that the title and the multiple flag pass through
  // and returns its list as the choice.
  SetGtkChooseFilesHook([](const GtkChooseFilesRequest& r) {
    EXPECT_EQ(r.title, L"打开");
    EXPECT_TRUE(r.multiple);
    return std::vector<std::wstring>{L"/tmp/a.png"};
  });
  // The argument after the filter list is the multiple flag that the hook sees.
  EXPECT_EQ(GtkChooseFiles(hwnd, L"打开", {{L"Pictures", L"*.png"}}, true, false),
            (std::vector<std::wstring>{L"/tmp/a.png"}));
  SetGtkChooseFilesHook(nullptr);
  // Without GTK on this thread the chooser answers nothing.
  EXPECT_TRUE(GtkChooseFiles(hwnd, L"打开", {}, false, false).empty());
}

}  // namespace
