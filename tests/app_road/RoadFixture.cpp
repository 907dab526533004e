#include "RoadFixture.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "../support/gtk_suite_display.h"
#include "../support/test_support.h"
#include "../support/test_window_class.h"
#include "app/SDlgLoading.h"
#include "app/StartupSteps.h"
#include "app/TipDialog.h"
#include "soui/SHostDialog.h"
#include "soui/SWnd.h"
#include "soui/controls/SListView.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/windowing.h"

// Last: Xlib's macros (None, Status, True, ...) would change the names above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "../support/openbox.h"
#include "win32/win32_testing.h"

namespace roadtest {

void PrintTo(Driver driver, std::ostream* out) {
  *out << (driver == Driver::Headless ? "headless" : driver == Driver::Gtk ? "GTK" : "GTK with openbox");
}

std::string DriverName(const ::testing::TestParamInfo<Driver>& info) {
  return info.param == Driver::Headless ? "Headless" : info.param == Driver::Gtk ? "Gtk" : "GtkOpenbox";
}

// Runs what another thread hands it on the UI thread (a message-only window,
// reached by a send, which every loop of the UI thread serves).
class UiDoor {
 public:
  UiDoor() {
    RegisterTestWindowClass(kClass, &Proc);
    hwnd_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~UiDoor() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  // False when the UI thread did not take the call (its loop has ended).
  bool Run(const std::function<void()>& fn) {
    DWORD_PTR done = 0;
    return SendMessageTimeoutW(hwnd_, kRun, 0, reinterpret_cast<LPARAM>(&fn), 0, 10000, &done) && done == 1;
  }

 private:
  static constexpr UINT kRun = WM_APP + 0x77;
  static constexpr wchar_t kClass[] = L"LumivexRoadDoor";
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != kRun) return DefWindowProcW(hwnd, msg, wParam, lParam);
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 1;
  }
  HWND hwnd_ = nullptr;
};

namespace {

// The X window behind a top-level window of the GTK driver (UI thread only).
unsigned long XidOf(HWND hwnd) {
  auto* widget = static_cast<GtkWidget*>(GtkNativeWindow(hwnd));
  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
  return window ? gdk_x11_window_get_xid(window) : 0;
}

// The X server has mapped the window: with a window manager, that is after
// the manager has placed it (UI thread only).
bool MappedByServer(HWND hwnd) {
  auto* widget = static_cast<GtkWidget*>(GtkNativeWindow(hwnd));
  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
  return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN) == 0;
}

// Whether the X server has `xid` topmost under the pointer, where a click
// goes: a window that has gone for the program (a chooser just closed) may
// still stand there until the program's requests reach the server.
bool PointerIsOver(unsigned long xid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool over = false;
  Window window = DefaultRootWindow(display);
  for (int depth = 0; window && !over && depth < 16; ++depth) {
    Window root = 0, child = 0;
    int rootX, rootY, x, y;
    unsigned int mask;
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask)) break;
    over = child == xid;
    window = child;
  }
  XCloseDisplay(display);
  return over;
}

// A client message about window `about`, sent from a connection of its own,
// to that window or to the window manager (through the root).
bool SendClientMessage(unsigned long about, const char* type, long first, long second, bool toRoot) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = about;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  const Window target = toRoot ? DefaultRootWindow(display) : about;
  const long mask = toRoot ? SubstructureRedirectMask | SubstructureNotifyMask : NoEventMask;
  const bool sent = XSendEvent(display, target, False, mask, &event) != 0;
  XCloseDisplay(display);  // flushes
  return sent;
}

// What a window manager sends for a title's close button.
bool SendDeleteWindow(unsigned long xid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const long deleteWindow = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XCloseDisplay(display);
  return SendClientMessage(xid, "WM_PROTOCOLS", deleteWindow, CurrentTime, false);
}

// What a pager or a title's close button asks of the window manager: to close
// the window (the manager sends it its delete request). 2: from a pager, a
// direct request of the user.
bool SendNetCloseWindow(unsigned long xid) { return SendClientMessage(xid, "_NET_CLOSE_WINDOW", CurrentTime, 2, true); }

}  // namespace

RoadTest::RoadTest() = default;
RoadTest::~RoadTest() = default;

void RoadTest::SetUp() {
  if (GetParam() != Driver::Headless) {
    if (!test_x11::ToolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    // A user's display has a window manager or has none; it never loses one
    // under a running program. After one has gone, GDK does not always act
    // as without one (a chooser not shown: seen in runs that follow openbox
    // cases), so such a case runs in a process of its own.
    if (GetParam() == Driver::Gtk && windowManagerHasRun_)
      GTEST_SKIP() << "a window manager ran earlier in this process; ctest runs this case in a process without one";
    if (GetParam() == Driver::GtkOpenbox && !test_x11::Installed(test_x11::kOpenbox))
      GTEST_SKIP() << "openbox is not installed: the cases with a window manager are not run";
    // openbox, where the case has it, is up before GTK opens the display.
    ASSERT_EQ("", test_x11::StartGtkDriverOnSharedDisplay(/*needsXdotool=*/true, [this]() -> std::string {
      if (GetParam() != Driver::GtkOpenbox) return {};
      openbox_ = std::make_unique<test_x11::Openbox>();
      windowManagerHasRun_ = true;
      return openbox_->Start(std::chrono::seconds(120)) ? "" : "openbox did not start";
    }));
  } else {
    Win32StartHeadlessDriver();
  }
  home_.WriteConfig();
  setenv("HOME", home_.root.c_str(), 1);
  fs::create_directories(home_.root / "Downloads");
  output_ = home_.root / "out";
  fs::create_directories(output_);
  const int sizes[][2] = {{4, 4}, {6, 4}, {4, 6}};
  for (int i = 0; i < 3; ++i) {
    files_.push_back(home_.root / "pictures" / ("p" + std::to_string(i) + ".bmp"));
    WriteBmp(files_.back(), sizes[i][0], sizes[i][1]);
  }
  chosen_ = files_;
  ASSERT_TRUE(toolkit_.Start(nullptr));
  CleanWorkingFolders();
  FakeConverter::Install();
  // The program's own message box, a dialog of the toolkit, as on a display.
  SetTipDialogUsesToolkit(true);
  SetMessageBoxScript({});
  SetGtkChooseFilesHook([this](const GtkChooseFilesRequest& request) {
    ++choosersAsked_;
    std::vector<std::wstring> out;
    if (!request.folders)
      for (const fs::path& f : chosen_) out.push_back(f.wstring());
    return out;
  });
  OpenMainWindow();
  uiThread_ = GetCurrentThreadId();
}

void RoadTest::OpenMainWindow() {
  main_ = CMainDlg::GetInstance();
  ASSERT_TRUE(main_->IsWindow());
  main_->FindChildByName(L"edit_output")->SetWindowText(output_.wstring().c_str());
  mainHwnd_ = main_->m_hWnd;
}

void RoadTest::NextRound() {
  CMainDlg::DeleteInstance();
  FakeConverter::calls = 0;
  loopEnded_ = false;
  OpenMainWindow();
}

void RoadTest::TearDown() {
  FakeConverter::hold = false;
  SetGtkChooseFilesHook(nullptr);
  CMainDlg::DeleteInstance();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  FakeConverter::Remove();
  SetTipDialogUsesToolkit(false);
  toolkit_.Release();
  Win32UseDriver(nullptr);
  openbox_.reset();
}

int RoadTest::RunWithUser(const std::function<void()>& user) {
  door_ = std::make_unique<UiDoor>();
  std::thread player([&] {
    user();
    // Whatever happened, the program's loop must end for the test to end.
    for (int i = 0; i < 1500 && !loopEnded_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!loopEnded_) PostThreadMessageW(uiThread_, WM_QUIT, 99, 0);
  });
  const int code = toolkit_.App()->Run(mainHwnd_);
  loopEnded_ = true;
  player.join();
  door_.reset();
  return code;
}

bool RoadTest::OnUi(const std::function<void()>& fn) { return door_->Run(fn); }

namespace {

SOUI::SHostWnd* HostOf(HWND hwnd) {
  return hwnd ? reinterpret_cast<SOUI::SHostWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

// The window as a user sees it: shown, not closing, and painted with all it
// was asked to show. Its layout is done by then (a relayout asks for a
// paint); before, its controls' rectangles are not where they will be drawn.
SOUI::SHostWnd* SeenHost(HWND hwnd) {
  SOUI::SHostWnd* host = HostOf(hwnd);
  if (!host || !IsWindowVisible(hwnd) || GetUpdateRect(hwnd, nullptr, FALSE)) return nullptr;
  auto* dialog = dynamic_cast<SOUI::SHostDialog*>(host);
  return dialog && dialog->IsEnding() ? nullptr : host;
}

}  // namespace

Seen RoadTest::Look(const std::function<HWND()>& find, const wchar_t* control, const wchar_t* text) {
  Seen seen;
  OnUi([&] {
    HWND hwnd = find();
    SOUI::SHostWnd* host = SeenHost(hwnd);
    if (!host) return;
    seen.shown = true;
    seen.hwnd = hwnd;
    seen.layout = host->GetLayoutName();
    GetWindowRect(hwnd, &seen.screen);
    if (control)
      if (SOUI::SWindow* w = host->FindChildByName(control)) seen.control = w->GetWindowRect();
    if (text)
      if (SOUI::SWindow* w = host->FindChildByName(text)) seen.text = w->GetWindowText().c_str();
  });
  return seen;
}

std::function<HWND()> RoadTest::Titled(const wchar_t* title) {
  return [title] { return FindWindowW(L"SOUIHOST", title); };
}

std::function<HWND()> RoadTest::Innermost() const {
  HWND hwnd = mainHwnd_;
  return [hwnd] { return IsWindow(hwnd) ? GetLastActivePopup(hwnd) : nullptr; };
}

std::function<HWND()> RoadTest::MainWindow() const { return WindowOf(mainHwnd_); }

std::function<HWND()> RoadTest::WindowOf(HWND hwnd) {
  return [hwnd] { return IsWindow(hwnd) ? hwnd : nullptr; };
}

bool RoadTest::WaitUntil(const std::function<bool()>& holds) {
  for (int i = 0; i < 1500; ++i) {
    bool ok = false;
    if (!OnUi([&] { ok = holds(); })) return false;
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

Seen RoadTest::WaitToSee(const std::function<HWND()>& find, const wchar_t* layout, const wchar_t* control,
                         const wchar_t* text) {
  Seen seen;
  for (int i = 0; i < 1500; ++i) {
    seen = Look(find, control, text);
    if (seen.shown && (!layout || seen.layout == layout)) return seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Seen{};
}

Seen RoadTest::WaitForDialog(const wchar_t* title, const wchar_t* layout, const wchar_t* control,
                             const wchar_t* text) {
  return WaitToSee(Titled(title), layout, control, text);
}

void RoadTest::ClickAt(const std::function<HWND()>& find, const wchar_t* control) {
  if (GetParam() != Driver::Headless) {
    const Seen seen = WaitToSee(find, nullptr, control);
    ASSERT_TRUE(seen.shown) << "the window of the control is not shown";
    ClickAtPoint(seen.hwnd, POINT{(seen.control.left + seen.control.right) / 2,
                                  (seen.control.top + seen.control.bottom) / 2});
  } else {
    // Seen and clicked in one go on the UI thread, so that the rectangle is the painted one.
    ASSERT_TRUE(WaitUntil([&] {
      HWND hwnd = find();
      SOUI::SHostWnd* host = SeenHost(hwnd);
      if (host) InjectClick(hwnd, host->FindChildByName(control));
      return host != nullptr;
    })) << "the window of the control is not shown";
  }
}

void RoadTest::ClickAtPoint(HWND hwnd, POINT pt) {
  if (GetParam() == Driver::Headless) {
    ASSERT_TRUE(OnUi([&] { InjectClickAt(hwnd, pt); }));
    return;
  }
  ASSERT_TRUE(WaitUntil([&] { return MappedByServer(hwnd); })) << "the X server never mapped the window";
  unsigned long xid = 0;
  ASSERT_TRUE(OnUi([&] { xid = XidOf(hwnd); }));
  ASSERT_NE(0ul, xid);
  // With a window manager the click goes to a window it manages and has
  // made active, as a user's click would: a manager still starting up
  // holds the pointer until it is done.
  if (GetParam() == Driver::GtkOpenbox && ::IsWindowEnabled(hwnd)) {
    ASSERT_TRUE(Activate(xid)) << ActivationReport(xid);
  }
  // Relative to the X window: a window manager may have placed it where the
  // program has not heard of yet.
  ASSERT_EQ(0, test_x11::RunAndWait({test_x11::kXdotool, "mousemove", "--sync", "--window", std::to_string(xid),
                                     std::to_string(pt.x), std::to_string(pt.y)}));
  ASSERT_TRUE(WaitUntil([&] { return PointerIsOver(xid); })) << "another window stays over the point to click";
  ASSERT_EQ(0, test_x11::RunAndWait({test_x11::kXdotool, "click", "1"}));
}

bool RoadTest::Activate(unsigned long xid) {
  if (!WaitUntil([&] { return Woken(openbox_->Manages(xid)); })) return false;
  if (test_x11::RunAndWait({test_x11::kXdotool, "windowactivate", std::to_string(xid)}) != 0) return false;
  return WaitUntil([&] { return IsActive(xid); });
}

std::string RoadTest::ActivationReport(unsigned long xid) {
  std::string report = "openbox did not make window " + std::to_string(xid) + " active";
  if (!openbox_) return report;
  const std::optional<Window> active = openbox_->ActiveWindow();
  report += "; managed: " + std::string(openbox_->Manages(xid) ? "yes" : "no");
  report += "; active: " + (active ? std::to_string(*active) : std::string("none"));
  OnUi([&] {
    const HWND innermost = IsWindow(mainHwnd_) ? GetLastActivePopup(mainHwnd_) : nullptr;
    if (active && innermost && XidOf(innermost) == *active)
      report += innermost == mainHwnd_ ? " (the main window)" : " (the dialog over the main window)";
    report += IsWindowEnabled(mainHwnd_) ? "; the main window is enabled" : "; the main window is disabled";
  });
  if (Display* display = XOpenDisplay(nullptr)) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, xid, &attributes))
      report += attributes.map_state == IsViewable ? "; viewable" : "; not viewable";
    XCloseDisplay(display);
  }
  return report;
}

long RoadTest::ActiveChanges() { return openbox_->ActiveChanges(); }

bool RoadTest::IsActive(unsigned long xid) { return Woken(openbox_->ActiveWindow() == xid); }

bool RoadTest::Woken(bool done) {
  if (!done) openbox_->Wake();
  return done;
}

void RoadTest::PressKeys(const std::function<HWND()>& find, const std::vector<std::pair<UINT, std::string>>& keys) {
  const Seen seen = WaitToSee(find, nullptr, nullptr);
  ASSERT_TRUE(seen.shown) << "the window for the keys is not shown";
  if (GetParam() == Driver::Headless) {
    ASSERT_TRUE(OnUi([&] {
      for (const auto& key : keys) HeadlessInjectKey(seen.hwnd, key.first);
    }));
    return;
  }
  std::vector<std::string> args{test_x11::kXdotool, "key"};
  for (const auto& key : keys) args.push_back(key.second);
  ASSERT_EQ(0, test_x11::RunAndWait(args));
}

void RoadTest::RequestClose(const std::function<HWND()>& find) {
  const Seen seen = WaitToSee(find, nullptr, nullptr);
  ASSERT_TRUE(seen.shown) << "the window to close is not shown";
  if (GetParam() == Driver::Headless) {
    ASSERT_TRUE(OnUi([&] { HeadlessInjectClose(seen.hwnd); }));
    return;
  }
  unsigned long xid = 0;
  ASSERT_TRUE(OnUi([&] { xid = XidOf(seen.hwnd); }));
  ASSERT_NE(0ul, xid);
  if (GetParam() == Driver::Gtk) {
    ASSERT_TRUE(SendDeleteWindow(xid));
    return;
  }
  // Asked of openbox as its title's close button and Alt+F4 ask it, by the
  // EWMH close request: openbox then sends the window its delete request. A
  // key would depend on which window openbox has focused under load.
  ASSERT_TRUE(SendNetCloseWindow(xid));
}

void RoadTest::AddPictures() {
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(mainHwnd_) && IsWindowEnabled(mainHwnd_); }));
  ClickAt(MainWindow(), L"btn_addFile");
  const bool added = WaitUntil([&] {
    return main_->GetFileListAdapter().getCount() == static_cast<int>(chosen_.size()) &&
           main_->GetEventQueue()->GetCount() == 0;
  });
  int listed = 0, queued = 0;
  OnUi([&] {
    listed = main_->GetFileListAdapter().getCount();
    queued = main_->GetEventQueue()->GetCount();
  });
  ASSERT_TRUE(added) << "the pictures were not added: the chooser was asked " << choosersAsked_ << " times, "
                     << listed << " listed, " << queued << " events queued";
}

void RoadTest::ClickRemoveOnRow(int row) {
  SOUI::SWindow* remove = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    auto* list = main_->FindChildByName2<SOUI::SListView>(L"lv_list");
    SOUI::SItemPanel* panel = list ? list->GetItemPanel(row) : nullptr;
    remove = panel ? panel->FindChildByName(L"btn_remove") : nullptr;
    return remove != nullptr;
  })) << "row " << row << " has no remove button";
  ASSERT_TRUE(WaitToSee(MainWindow(), nullptr, nullptr).shown);
  RECT rc{};
  OnUi([&] { rc = remove->GetWindowRect(); });
  ClickAtPoint(mainHwnd_, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

unsigned long RoadTest::XWindowOf(HWND hwnd) {
  unsigned long xid = 0;
  OnUi([&] { xid = XidOf(hwnd); });
  return xid;
}

void RoadTest::StartHeldBatch() {
  FakeConverter::hold = true;
  AddPictures();
  ClickAt(MainWindow(), L"btn_start");
  ASSERT_TRUE(WaitForDialog(kProgressTitle, kProgressLayout, L"btn_no").shown) << "no progress dialog";
  ASSERT_TRUE(WaitUntil([] { return FakeConverter::calls.load() == 1; }));
}

bool RoadTest::MainWindowAnswers() {
  return WaitUntil([&] {
    return IsWindowEnabled(mainHwnd_) && !FindWindowW(L"SOUIHOST", kProgressTitle) &&
           !FindWindowW(L"SOUIHOST", kBoxTitle) && !main_->GetWaitOverlay()->IsWindowVisible();
  });
}

void RoadTest::CloseResultWith(const wchar_t* button, const std::wstring& counts) {
  const Seen result = WaitToSee(Innermost(), kResultLayout, button, L"flush_str2");
  ASSERT_TRUE(result.shown) << "no result dialog";
  EXPECT_EQ(counts, result.text);
  ClickAt(WindowOf(result.hwnd), button);
  if (!MainWindowAnswers()) {
    ADD_FAILURE() << "after the result dialog the main window stays disabled or a dialog stays";
    PostMessageW(mainHwnd_, WM_NULL, 0, 0);
    ASSERT_TRUE(MainWindowAnswers());
  }
}

void RoadTest::CloseProgram() { ClickAt(MainWindow(), L"btn_close"); }

}  // namespace roadtest
