// One real GTK window on a private Xvfb display: shown through the layer,
// clicked with xdotool, closed. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../support/drop_target.h"
#include "../support/test_window_class.h"
#include "../support/gtk_suite_display.h"
#include "../support/xvfb.h"
#include "win32/cairo_dc.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/windows.h"

namespace {

using test_x11::RunAndWait;
using test_x11::Spawn;

std::vector<MSG> g_clicks;
double g_red = 0, g_green = 0.5;  // what windows of the smoke class paint
bool g_painted = false;
std::function<void(HWND)> g_onApp;  // WM_APP, sent by a worker while a dialog runs

// The first message of this kind the windows have seen, or null.
const MSG* FirstSeen(UINT message) {
  for (const MSG& c : g_clicks)
    if (c.message == message) return &c;
  return nullptr;
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (cairo_t* cr = GetWindowCairo(dc)) {
        cairo_set_source_rgb(cr, g_red, g_green, 0);
        cairo_paint(cr);
        g_painted = true;
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_CHAR:
      g_clicks.push_back(MSG{h, m, w, l, 0, {0, 0}, 0});
      return 0;
    case WM_APP:
      if (g_onApp) g_onApp(h);
      return 0;
    case WM_DROPFILES:
      g_clicks.push_back(MSG{h, m, w, l, 0, {0, 0}, 0});
      return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// The bottom-right 8x8 pixels of a window of this class resize it, its top
// 8 rows move it; elsewhere it is a smoke window.
LRESULT CALLBACK ResizableProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCHITTEST) {
    POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    ScreenToClient(h, &pt);
    RECT rc;
    GetClientRect(h, &rc);
    if (pt.x >= rc.right - 8 && pt.y >= rc.bottom - 8) return HTBOTTOMRIGHT;
    if (pt.y < 8) return HTCAPTION;
    return HTCLIENT;
  }
  return Proc(h, m, w, l);
}

// Paints its left half and leaves the right half fully transparent.
LRESULT CALLBACK HalfProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (cairo_t* cr = GetWindowCairo(dc)) {
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
      cairo_paint(cr);
      cairo_set_source_rgba(cr, 0, 0.5, 0, 0.25);  // faint, yet part of the window
      cairo_rectangle(cr, 0, 0, 100, 100);
      cairo_fill(cr);
    }
    EndPaint(h, &ps);
    return 0;
  }
  if (m == WM_LBUTTONDOWN) g_clicks.push_back(MSG{h, m, w, l, 0, {0, 0}, 0});
  return DefWindowProcW(h, m, w, l);
}

// A wait overlay in small: a 20-pixel fully transparent border round a
// half-transparent blue middle.
LRESULT CALLBACK VeilProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (cairo_t* cr = GetWindowCairo(dc)) {
      RECT rc;
      GetClientRect(h, &rc);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
      cairo_paint(cr);
      cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
      cairo_rectangle(cr, 20, 20, rc.right - 40, rc.bottom - 40);
      cairo_fill(cr);
    }
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// Runs its function when the scope ends, however a case leaves it: a drag
// source left behind by a failed case would report to a dead case's state.
template <class F>
struct AtScopeEnd {
  F f;
  ~AtScopeEnd() { f(); }
};

// The safety net of every wait here: far above any real wait, even with the
// machine loaded.
const auto kBound = std::chrono::seconds(120);

// Serves the loop until `done` or the safety net has passed.
template <class F>
bool PumpUntil(F done) {
  UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);  // keeps the loop turning to look again
  const auto giveUp = std::chrono::steady_clock::now() + kBound;
  MSG msg;
  while (!done() && std::chrono::steady_clock::now() < giveUp && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, timer);
  return done();
}

class GtkDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("GSETTINGS_BACKEND", "memory", 1);  // the file chooser keeps its settings to itself
    skip_ = test_x11::StartGtkDriverOnSharedDisplay(/*needsXdotool=*/true);
    if (!skip_.empty()) return;
    RegisterTestWindowClass(L"GtkSmoke", Proc);
    RegisterTestWindowClass(L"GtkHalf", HalfProc);
    RegisterTestWindowClass(L"GtkVeil", VeilProc);
    RegisterTestWindowClass(L"GtkResizable", ResizableProc);
  }
  static void TearDownTestSuite() { Win32UseDriver(nullptr); }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    // What the windows of an earlier case (or repeat) saw is not this case's.
    g_clicks.clear();
    g_painted = false;
  }
  static HWND Make(LPCWSTR title, int x, int y, int w, int h) {
    return CreateWindowExW(0, L"GtkSmoke", title, WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr,
                           nullptr);
  }
  static inline std::string skip_;
};

TEST_F(GtkDriverTest, RealWindowIsClickedAndClosed) {
  HWND hwnd = Make(L"冒烟测试", 100, 120, 200, 150);
  ASSERT_TRUE(hwnd);
  auto* widget = static_cast<GtkWidget*>(GtkNativeWindow(hwnd));
  ASSERT_TRUE(widget);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(widget)), "冒烟测试");
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(widget) && g_painted; }));

  MONITORINFO mi{sizeof mi, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi));
  EXPECT_EQ(mi.rcMonitor.right, 1280);

  ASSERT_EQ(RunAndWait({"/usr/bin/xdotool", "mousemove", "150", "150", "click", "1"}), 0);
  ASSERT_TRUE(PumpUntil([&] { return !g_clicks.empty(); }));
  EXPECT_EQ(g_clicks[0].hwnd, hwnd);
  EXPECT_EQ(g_clicks[0].lParam, MAKELPARAM(50, 30));
  EXPECT_TRUE(g_clicks[0].wParam & MK_LBUTTON);

  // The wheel, and keys (no window manager: the keyboard follows the pointer).
  ASSERT_EQ(RunAndWait({"/usr/bin/xdotool", "click", "4", "key", "b"}), 0);
  ASSERT_TRUE(PumpUntil([&] { return FirstSeen(WM_MOUSEWHEEL) && FirstSeen(WM_CHAR); }));
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(FirstSeen(WM_MOUSEWHEEL)->wParam), WHEEL_DELTA);
  EXPECT_EQ(FirstSeen(WM_MOUSEWHEEL)->lParam, MAKELPARAM(150, 150));  // screen coordinates
  ASSERT_TRUE(FirstSeen(WM_KEYDOWN));
  EXPECT_EQ(FirstSeen(WM_KEYDOWN)->wParam, (WPARAM)'B');
  EXPECT_EQ(FirstSeen(WM_CHAR)->wParam, (WPARAM)L'b');

  // The pointer is over the window: a system cursor shows there.
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  EXPECT_TRUE(gdk_window_get_cursor(gtk_widget_get_window(widget)));
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));

  cairo_surface_t* s = HeadlessCopyWindowSurface(hwnd);  // the surface GTK shows
  ASSERT_TRUE(s);
  cairo_surface_flush(s);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s))[0], 0xFF008000u);
  cairo_surface_destroy(s);

  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_FALSE(GtkNativeWindow(hwnd));
}

// Answers the first GTK dialog found with `response`.
bool AnswerDialog(int response) {
  bool answered = false;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it && !answered; it = it->next) {
    if (GTK_IS_DIALOG(it->data)) {
      gtk_dialog_response(GTK_DIALOG(it->data), response);
      answered = true;
    }
  }
  g_list_free(all);
  return answered;
}

TEST_F(GtkDriverTest, DialogsServeSendsAndDisableTheirParent) {
  HWND owner = Make(L"owner", 50, 50, 100, 100);
  ASSERT_TRUE(owner);
  bool ownerDisabled = false, answered = false;
  g_onApp = [&](HWND h) {
    ownerDisabled = !IsWindowEnabled(h);
    answered = AnswerDialog(IDNO);
  };
  std::thread worker([&] { SendMessageW(owner, WM_APP, 0, 0); });
  EXPECT_EQ(MessageBoxW(owner, L"继续吗?", L"提示", MB_YESNO | MB_ICONQUESTION), IDNO);
  worker.join();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));

  answered = false;
  g_onApp = [&](HWND) { answered = AnswerDialog(GTK_RESPONSE_CANCEL); };
  std::thread worker2([&] { SendMessageW(owner, WM_APP, 0, 0); });
  EXPECT_TRUE(GtkChooseFiles(owner, L"打开", {{L"图片", L"*.png;*.jpg"}}, true, false).empty());
  worker2.join();
  EXPECT_TRUE(answered);
  g_onApp = nullptr;
  DestroyWindow(owner);
}

// What a drag source offers and learns of its drag.
struct SourceSide {
  const char* uri = nullptr;
  GdkDragContext* drag = nullptr;  // from the drag's beginning to its end
  bool ended = false;
  GdkDragAction action = (GdkDragAction)0;
};

void NoteBegin(GtkWidget*, GdkDragContext* ctx, SourceSide* side) { side->drag = ctx; }

void OfferUri(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, SourceSide* side) {
  gchar* uris[] = {const_cast<gchar*>(side->uri), nullptr};
  gtk_selection_data_set_uris(data, uris);
}

void NoteEnd(GtkWidget*, GdkDragContext* ctx, SourceSide* side) {
  side->action = gdk_drag_context_get_selected_action(ctx);
  side->drag = nullptr;
  side->ended = true;
}

// A borderless GTK window at 600,100 (100x100) in the same display that offers
// side->uri by drag with the given actions; the caller waits until it is mapped.
GtkWidget* ShowDragSource(SourceSide* side, GdkDragAction actions) {
  GtkWidget* source = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(source), FALSE);
  gtk_window_move(GTK_WINDOW(source), 600, 100);
  gtk_window_set_default_size(GTK_WINDOW(source), 100, 100);
  static const GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(source, GDK_BUTTON1_MASK, &uriList, 1, actions);
  g_signal_connect(source, "drag-begin", G_CALLBACK(NoteBegin), side);
  g_signal_connect(source, "drag-data-get", G_CALLBACK(OfferUri), side);
  g_signal_connect(source, "drag-end", G_CALLBACK(NoteEnd), side);
  gtk_widget_show(source);
  return source;
}

// The last point (in the widget's coordinates) a drag moved to over one
// widget, seen as GTK emits it, before any handler answers.
class DragMotionWatch {
 public:
  explicit DragMotionWatch(GtkWidget* widget)
      : widget_(widget),
        signal_(g_signal_lookup("drag-motion", GTK_TYPE_WIDGET)),
        hook_(g_signal_add_emission_hook(signal_, 0, &DragMotionWatch::Seen, this, nullptr)) {}
  ~DragMotionWatch() { g_signal_remove_emission_hook(signal_, hook_); }
  POINT last{-1, -1};

 private:
  static gboolean Seen(GSignalInvocationHint*, guint count, const GValue* params, gpointer data) {
    auto* self = static_cast<DragMotionWatch*>(data);
    if (count >= 4 && g_value_get_object(&params[0]) == self->widget_)
      self->last = POINT{g_value_get_int(&params[2]), g_value_get_int(&params[3])};
    return TRUE;  // stays
  }
  GtkWidget* widget_;
  guint signal_;
  gulong hook_;
};

// xdotool drags from the source of ShowDragSource onto `target` (a window at
// 100,100) and lets go at 210,210 on the screen. One step at a time: each waits
// until GTK has followed the one before (the source's drag has begun, the target
// has answered, the target has seen the last point), so that however busy the
// machine, the release never overtakes the drag; the source would cancel a drag
// the target has not answered yet.
::testing::AssertionResult DragSourceOntoTarget(SourceSide* side, GtkWidget* target) {
  gdk_display_sync(gdk_display_get_default());  // both windows are up on the server
  auto xdotool = [](std::vector<std::string> args) {
    args.insert(args.begin(), test_x11::kXdotool);
    return RunAndWait(args) == 0;
  };
  if (!xdotool({"mousemove", "--sync", "650", "150", "mousedown", "1"})) return ::testing::AssertionFailure() << "press";
  if (!xdotool({"mousemove", "--sync", "660", "160"}) || !PumpUntil([&] { return side->drag != nullptr; }))
    return ::testing::AssertionFailure() << "the drag never began";
  DragMotionWatch motion(target);
  if (!xdotool({"mousemove", "--sync", "200", "200"}) || !PumpUntil([&] {
        return side->drag && gdk_drag_context_get_dest_window(side->drag) &&
               gdk_drag_context_get_selected_action(side->drag);
      }))
    return ::testing::AssertionFailure() << "the target never answered";
  if (!xdotool({"mousemove", "--sync", "210", "210"}) ||
      !PumpUntil([&] { return motion.last.x == 110 && motion.last.y == 110; }))
    return ::testing::AssertionFailure() << "the drag never reached 210,210";
  if (!xdotool({"mouseup", "1"})) return ::testing::AssertionFailure() << "release";
  return ::testing::AssertionSuccess();
}

// A GTK drag source in the same display offering one file, dragged by xdotool
// onto a window that accepts files.
TEST_F(GtkDriverTest, FilesDraggedFromAnotherWindowArriveAsWmDropFiles) {
  HWND target = Make(L"target", 100, 100, 200, 200);
  DragAcceptFiles(target, TRUE);
  auto* targetWidget = static_cast<GtkWidget*>(GtkNativeWindow(target));
  SourceSide side;
  side.uri = "file:///tmp/%E5%9B%BE%20one.png";
  GtkWidget* source = ShowDragSource(&side, GDK_ACTION_COPY);
  AtScopeEnd cleanup{[&] {
    gtk_widget_destroy(source);
    DestroyWindow(target);
  }};
  g_clicks.clear();
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(source) && gtk_widget_get_mapped(targetWidget); }));
  ASSERT_TRUE(DragSourceOntoTarget(&side, targetWidget));
  ASSERT_TRUE(PumpUntil([&] { return FirstSeen(WM_DROPFILES) != nullptr; }));
  // The source hears of the drop: its drag is over before it goes.
  ASSERT_TRUE(PumpUntil([&] { return side.ended; }));
  HDROP drop = nullptr;
  for (auto& c : g_clicks)
    if (c.message == WM_DROPFILES) drop = (HDROP)c.wParam;
  ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 1u);
  WCHAR name[64];
  DragQueryFileW(drop, 0, name, 64);
  EXPECT_EQ(std::wstring(name), L"/tmp/图 one.png");
  POINT pt;
  DragQueryPoint(drop, &pt);
  EXPECT_EQ(pt.x, 110);
  DragFinish(drop);
}


// Answers like the main window's drop target: the link effect over the window,
// and a drop only when the data holds files.
struct LinkTarget : CountedDropTarget {
  HRESULT DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    entered.push_back(ReadDroppedFiles(data));
    *effect = DROPEFFECT_LINK;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_LINK;
    return S_OK;
  }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    dropped.push_back(ReadDroppedFiles(data));
    *effect = dropped.back().paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_LINK;
    return S_OK;
  }
  std::vector<DroppedFiles> entered, dropped;
};

// A source offering copy, link and move, as file managers and browsers do,
// dragged by xdotool onto a window with a drop target: files arrive and show
// the link effect; a web link arrives as data without files, which the target
// refuses.
TEST_F(GtkDriverTest, DragsShowTheTargetsLinkEffectAndLinksArriveWithoutFiles) {
  struct Case {
    const char* uri;
    std::vector<std::wstring> paths;
  } cases[] = {
      {"file:///tmp/%E5%9B%BE%20one.png", {L"/tmp/图 one.png"}},
      {"https://example.org/page?a=1", {}},
      // Names that are not UTF-8 keep their bytes (as NativePathToWide's escapes).
      {"file:///tmp/%FF%FE.png", {L"/tmp/\xDCFF\xDCFE.png"}},
      {"file:///tmp/lat1_%E9t%E9.png", {L"/tmp/lat1_\xDCE9t\xDCE9.png"}},
      {"file:///tmp/%ED%B2%80.png", {L"/tmp/\xDCED\xDCB2\xDC80.png"}},
      {"file:///tmp/%EF%BF%BD.png", {L"/tmp/\uFFFD.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    HWND window = Make(L"target", 100, 100, 200, 200);
    auto* windowWidget = static_cast<GtkWidget*>(GtkNativeWindow(window));
    LinkTarget target;
    ASSERT_EQ(RegisterDragDrop(window, &target), S_OK);
    SourceSide side;
    side.uri = c.uri;
    GtkWidget* source = ShowDragSource(&side, (GdkDragAction)(GDK_ACTION_COPY | GDK_ACTION_LINK | GDK_ACTION_MOVE));
    AtScopeEnd cleanup{[&] {
      if (source) gtk_widget_destroy(source);
      RevokeDragDrop(window);  // if a failure left it registered
      DestroyWindow(window);
    }};
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(source) && gtk_widget_get_mapped(windowWidget); }));
    ASSERT_TRUE(DragSourceOntoTarget(&side, windowWidget));
    ASSERT_TRUE(PumpUntil([&] { return side.ended; }));
    // Data without files has no CF_HDROP at all.
    HRESULT expected = c.paths.empty() ? DV_E_FORMATETC : S_OK;
    ASSERT_FALSE(target.entered.empty());
    EXPECT_EQ(target.entered[0].hr, expected);
    EXPECT_EQ(target.entered[0].paths, c.paths);
    ASSERT_EQ(target.dropped.size(), 1u);
    EXPECT_EQ(target.dropped[0].hr, expected);
    EXPECT_EQ(target.dropped[0].paths, c.paths);
    if (!c.paths.empty()) {
      EXPECT_EQ(side.action, GDK_ACTION_LINK);
    }
    gtk_widget_destroy(source);
    source = nullptr;
    EXPECT_EQ(RevokeDragDrop(window), S_OK);
    EXPECT_EQ(target.refs, 0u);
  }
}


// As layered windows on Windows: fully transparent pixels let clicks through to
// the window below, any other alpha takes them.
TEST_F(GtkDriverTest, LayeredWindowsTakeNoClicksWhereTheyAreFullyTransparent) {
  HWND below = Make(L"below", 300, 300, 200, 100);
  ASSERT_TRUE(below);
  auto* belowWidget = static_cast<GtkWidget*>(GtkNativeWindow(below));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(belowWidget); }));
  HWND layered = CreateWindowExW(WS_EX_LAYERED, L"GtkHalf", L"layered", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(layered);
  auto* widget = static_cast<GtkWidget*>(GtkNativeWindow(layered));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(widget); }));
  UpdateWindow(layered);
  for (auto [x, want] : {std::pair{350, layered}, std::pair{450, below}}) {
    g_clicks.clear();
    ASSERT_EQ(RunAndWait({test_x11::kXdotool, "mousemove", "--sync", std::to_string(x), "350", "click", "1"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return FirstSeen(WM_LBUTTONDOWN) != nullptr; })) << x;
    EXPECT_EQ(g_clicks[0].hwnd, want) << x;
  }
  DestroyWindow(layered);
  DestroyWindow(below);
}

// Serves the loop for a tenth of a second: GTK and the X server draw meanwhile.
void Settle() {
  UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0 && !(msg.message == WM_TIMER && msg.wParam == timer)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, timer);
}

// A screen point and the colour it should show (0xRRGGBB).
struct Probe {
  int x, y;
  uint32_t rgb;
};

// What the X server shows at each probe, from a screenshot of the root window.
std::vector<uint32_t> ScreenAt(const std::vector<Probe>& probes) {
  std::vector<uint32_t> seen;
  TempDir dir;
  const std::string png = dir.path() + "/root.png";
  if (RunAndWait({"/usr/bin/import", "-window", "root", png}) == 0) {
    cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(shot) == CAIRO_STATUS_SUCCESS) {
      const auto* data = cairo_image_surface_get_data(shot);
      const int stride = cairo_image_surface_get_stride(shot);
      for (const Probe& p : probes)
        seen.push_back(reinterpret_cast<const uint32_t*>(data + (size_t)p.y * stride)[p.x] & 0xFFFFFFu);
    }
    cairo_surface_destroy(shot);
  }
  return seen;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 4) return false;
  return true;
}

// Serves the loop until the screen shows every probe's colour (or the safety
// net passes); describes the mismatches otherwise.
std::string ScreenShows(const std::vector<Probe>& probes) {
  std::string report = "the screen was never read";
  const auto giveUp = std::chrono::steady_clock::now() + kBound;
  while (std::chrono::steady_clock::now() < giveUp) {
    Settle();
    std::vector<uint32_t> seen = ScreenAt(probes);
    if (seen.size() != probes.size()) return "no screenshot";
    report.clear();
    for (size_t i = 0; i < probes.size(); ++i) {
      if (Near(seen[i], probes[i].rgb)) continue;
      char line[96];
      snprintf(line, sizeof line, "(%d,%d) shows %06X, want %06X; ", probes[i].x, probes[i].y, seen[i],
               probes[i].rgb);
      report += line;
    }
    if (report.empty()) return report;
  }
  return report;
}

// Xvfb runs no window manager: nothing but the driver keeps an owned window
// above its owner when the owner comes to the top again. A click where both
// lie tells which one is on top.
TEST_F(GtkDriverTest, OwnedWindowsStayAboveTheirOwnerWithoutAWindowManager) {
  HWND owner = Make(L"owner", 100, 100, 400, 300);
  ASSERT_TRUE(owner);
  HWND owned = CreateWindowExW(0, L"GtkSmoke", L"owned", WS_POPUP | WS_VISIBLE, 200, 150, 150, 100, owner, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(owned);
  HWND second = CreateWindowExW(0, L"GtkSmoke", L"owned by owned", WS_POPUP | WS_VISIBLE, 300, 200, 100, 80, owned,
                                nullptr, nullptr, nullptr);
  ASSERT_TRUE(second);
  auto* ownerWidget = static_cast<GtkWidget*>(GtkNativeWindow(owner));
  auto* ownedWidget = static_cast<GtkWidget*>(GtkNativeWindow(owned));
  auto* secondWidget = static_cast<GtkWidget*>(GtkNativeWindow(second));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(ownedWidget)), GTK_WINDOW(ownerWidget));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(secondWidget)), GTK_WINDOW(ownedWidget));
  ASSERT_TRUE(PumpUntil([&] {
    return gtk_widget_get_mapped(ownerWidget) && gtk_widget_get_mapped(ownedWidget) &&
           gtk_widget_get_mapped(secondWidget);
  }));
  // Which window takes a click at a screen point.
  auto clicked = [&](int x, int y) -> HWND {
    gdk_display_sync(gdk_display_get_default());
    g_clicks.clear();
    if (RunAndWait({test_x11::kXdotool, "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}) != 0)
      return nullptr;
    PumpUntil([&] { return !g_clicks.empty(); });
    return g_clicks.empty() ? nullptr : g_clicks.back().hwnd;
  };
  const std::pair<const char*, std::function<void()>> raises[] = {
      {"activated", [&] { SetForegroundWindow(owner); }},
      {"hidden and shown again", [&] {
         ShowWindow(owner, SW_HIDE);
         ShowWindow(owner, SW_SHOW);
       }},
  };
  for (const auto& [what, raise] : raises) {
    SCOPED_TRACE(what);
    SetForegroundWindow(second);
    raise();
    EXPECT_EQ(clicked(220, 170), owned);
    EXPECT_EQ(clicked(380, 240), second);
    EXPECT_EQ(clicked(120, 120), owner);
  }
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(owned));
}

// Xvfb has no compositor: a layered window is cut to its painted pixels and its
// translucent ones are blended with its owner beneath (or white), never with black.
TEST_F(GtkDriverTest, LayeredWindowsBlendWithoutACompositor) {
  if (!test_x11::Installed("/usr/bin/import")) GTEST_SKIP() << "ImageMagick's import is not installed";
  ASSERT_FALSE(gdk_screen_is_composited(gdk_screen_get_default()));
  HWND owner = Make(L"owner", 100, 100, 500, 300);  // green (0, 128, 0)
  ASSERT_TRUE(owner);
  const uint32_t green = 0x008000;
  // Half blue over green, and over the white backdrop.
  const uint32_t overOwner = 0x004080, overWhite = 0x7F7FFF;
  struct Case {
    const char* name;
    HWND owner;
    uint32_t middle;
  };
  for (const Case& c : {Case{"owned", owner, overOwner}, Case{"unowned", nullptr, overWhite}}) {
    SCOPED_TRACE(c.name);
    HWND veil = CreateWindowExW(WS_EX_LAYERED, L"GtkVeil", L"veil", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                                c.owner, nullptr, nullptr, nullptr);
    ASSERT_TRUE(veil);
    UpdateWindow(veil);
    // The border lets the owner show through; the middle blends.
    EXPECT_EQ(ScreenShows({{105, 105, green}, {395, 295, green}, {110, 200, green}, {250, 200, c.middle},
                           {450, 300, green}}),
              "");
    // Grown, the window is cut again along its new border.
    SetWindowPos(veil, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(veil);
    EXPECT_EQ(ScreenShows({{495, 150, green}, {450, 300, c.middle}, {250, 345, green}, {250, 200, c.middle}}), "");
    if (c.owner) {
      // The owner repaints beneath: the blend follows it.
      g_red = 1;
      g_green = 0;
      InvalidateRect(owner, nullptr, FALSE);
      UpdateWindow(owner);
      EXPECT_EQ(ScreenShows({{495, 150, 0xFF0000}, {250, 200, 0x7F0080}}), "");
      g_red = 0;
      g_green = 0.5;
      InvalidateRect(owner, nullptr, FALSE);
      UpdateWindow(owner);
    }
    DestroyWindow(veil);
  }
  DestroyWindow(owner);
}

// A press on a resize edge hands the resize to the window system (the driver
// stands in for the window manager here); the new size comes back as the
// window's own.
TEST_F(GtkDriverTest, EdgesResizeAndIconsShow) {
  HWND hwnd = CreateWindowExW(0, L"GtkResizable", L"resize", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 100, 100, 200,
                              150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  auto* widget = static_cast<GtkWidget*>(GtkNativeWindow(hwnd));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(widget); }));

  std::vector<uint32_t> pixels(32 * 32, 0xFF2060A0u);
  HICON big = Win32CreateIconFromPixels(32, 32, pixels.data());
  HICON small = Win32CreateIconFromPixels(16, 16, pixels.data());
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, (LPARAM)big);
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, (LPARAM)small);
  GList* icons = gtk_window_get_icon_list(GTK_WINDOW(widget));
  ASSERT_EQ(g_list_length(icons), 2u);
  guchar* px = gdk_pixbuf_get_pixels(GDK_PIXBUF(icons->data));
  EXPECT_EQ(px[0], 0x20);  // straight RGBA from premultiplied BGRA
  EXPECT_EQ(px[2], 0xA0);
  g_list_free(icons);
  DestroyIcon(big);
  DestroyIcon(small);

  pid_t drag = Spawn({test_x11::kXdotool, "mousemove", "296", "246", "sleep", "0.2", "mousedown", "1", "sleep",
                      "0.2", "mousemove", "320", "270", "sleep", "0.2", "mousemove", "340", "290", "sleep", "0.3",
                      "mouseup", "1"});
  ASSERT_GT(drag, 0);
  RECT rc{};
  bool grown = PumpUntil([&] {
    GetWindowRect(hwnd, &rc);
    return rc.right - rc.left > 220 && rc.bottom - rc.top > 170;
  });
  waitpid(drag, nullptr, 0);
  EXPECT_TRUE(grown) << rc.right - rc.left << "x" << rc.bottom - rc.top;
  EXPECT_EQ(rc.left, 100);
  EXPECT_EQ(rc.top, 100);
  DestroyWindow(hwnd);
}

// Without a window manager the move or resize after a press on the frame is
// carried out for the window system; once the button is up, clicks reach the
// windows again: the dragged one, or a new one when the program closes the
// dragged window the moment the drag is over.
TEST_F(GtkDriverTest, WindowsTakeClicksAfterAFrameDrag) {
  struct Drag {
    const char* name;
    int pressX, pressY;
    bool (*done)(const RECT&);
  } drags[] = {
      {"edge resize", 296, 246, [](const RECT& rc) { return rc.right - rc.left > 220 && rc.bottom - rc.top > 170; }},
      {"move", 150, 103, [](const RECT& rc) { return rc.left > 120 && rc.top > 120; }},
  };
  for (const Drag& d : drags) {
    for (bool closedAtOnce : {false, true}) {
      SCOPED_TRACE(std::string(d.name) + (closedAtOnce ? ", closed at once" : ", kept"));
      HWND dragged = CreateWindowExW(0, L"GtkResizable", L"dragged", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 100, 100,
                                     200, 150, nullptr, nullptr, nullptr, nullptr);
      ASSERT_TRUE(dragged);
      auto* widget = static_cast<GtkWidget*>(GtkNativeWindow(dragged));
      ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(widget) && g_painted; }));
      const std::string x = std::to_string(d.pressX), y = std::to_string(d.pressY);
      const std::string x1 = std::to_string(d.pressX + 24), y1 = std::to_string(d.pressY + 24);
      const std::string x2 = std::to_string(d.pressX + 44), y2 = std::to_string(d.pressY + 44);
      pid_t drag = Spawn({test_x11::kXdotool, "mousemove", "--sync", x, y, "mousedown", "1", "sleep", "0.2",
                          "mousemove", x1, y1, "sleep", "0.2", "mousemove", x2, y2, "sleep", "0.3", "mouseup", "1"});
      ASSERT_GT(drag, 0);
      RECT rc{};
      const bool followed = PumpUntil([&] {
        GetWindowRect(dragged, &rc);
        return d.done(rc);
      });
      waitpid(drag, nullptr, 0);  // the button is up
      EXPECT_TRUE(followed) << rc.left << "," << rc.top << " " << rc.right - rc.left << "x" << rc.bottom - rc.top;
      HWND clicked = dragged;
      if (closedAtOnce) {
        DestroyWindow(dragged);
        clicked = Make(L"next", 500, 500, 100, 100);
        auto* next = static_cast<GtkWidget*>(GtkNativeWindow(clicked));
        ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(next); }));
      }
      g_clicks.clear();
      RECT where;
      GetWindowRect(clicked, &where);
      ASSERT_EQ(RunAndWait({test_x11::kXdotool, "mousemove", "--sync", std::to_string(where.left + 40),
                            std::to_string(where.top + 40), "click", "1"}),
                0);
      EXPECT_TRUE(PumpUntil([&] { return FirstSeen(WM_LBUTTONDOWN) != nullptr; }));
      for (auto& c : g_clicks)
        if (c.message == WM_LBUTTONDOWN) {
          EXPECT_EQ(c.hwnd, clicked);
          EXPECT_EQ(c.lParam, MAKELPARAM(40, 40));
        }
      DestroyWindow(clicked);
    }
  }
}

}  // namespace
