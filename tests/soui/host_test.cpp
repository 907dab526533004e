/*
 * Runs SHostWnd and SHostDialog on the win32 layer under test. The host cases check size, title
 * and minimum track size from a layout, relayout on resize, centring clamped to the work area,
 * show states and caption double-clicks. They also check that a main window's close ends app->Run
 * with 1. ScriptDlg posts itself kScript from WM_INITDIALOG, so each script runs inside DoModal's
 * loop, where it clicks, presses keys, nests dialogs or starts a worker thread. The dialog cases
 * check which events end a dialog, how owners are disabled and re-enabled, and that the host
 * drives timers and the timeline.
 */
#include <functional>
#include <thread>

#include "soui/controls/SCaption.h"
#include "soui/SHostDialog.h"
#include "soui_fixture.h"
#include "win32/driver.h"

using namespace SOUI;

namespace {

constexpr UINT kScript = WM_USER + 100;
constexpr UINT kWorker = WM_USER + 200;

// Sends a press and release at one client point, then pumps so the resulting events are dispatched
// before returning.
void Click(HWND hwnd, int x, int y) {
  Win32DriverMouse(hwnd, WM_LBUTTONDOWN, POINT{x, y}, MK_LBUTTON, 0);
  Win32DriverMouse(hwnd, WM_LBUTTONUP, POINT{x, y}, 0, 0);
  Pump();
}

// A dialog that runs a script once its loop runs, and records named commands.
class ScriptDlg : public SHostDialog {
 public:
  ScriptDlg() : SHostDialog(L"LAYOUT:XML_HOST") {}
  // Runs once per DoModal through the posted kScript; onWorker supplies the answer to kWorker.
  std::function<void()> script;
  std::function<LRESULT()> onWorker;
  std::vector<std::wstring> commands;

  // The dialog's own messages are matched first; everything else chains to SHostDialog.
  BEGIN_MSG_MAP_EX(ScriptDlg)
    MESSAGE_HANDLER_EX(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER_EX(kScript, OnScript)
    MESSAGE_HANDLER_EX(kWorker, OnWorker)
    CHAIN_MSG_MAP(SHostDialog)
  END_MSG_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM) {
    // Posting rather than calling defers the script until the modal loop is pumping, so clicks and
    // nested dialogs inside it are served.
    PostMessage(kScript);
    return 0;
  }
  LRESULT OnScript(UINT, WPARAM, LPARAM) {
    if (script) script();
    return 0;
  }
  LRESULT OnWorker(UINT, WPARAM, LPARAM) { return onWorker ? onWorker() : 0; }

  // Only btn_other is handled here; EVENT_MAP_END2 passes other events on to SHostDialog.
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_other", OnOther)
  EVENT_MAP_END2(SHostDialog)
  void OnOther() { commands.push_back(L"btn_other"); }
};

}  // namespace

TEST_F(SouiFixture, HostWindowFromLayout) {
  // The lower-case resource name finds the same layout the other tests name in upper case.
  SHostWnd host(L"layout:xml_host");
  ASSERT_NE(nullptr, host.Create(nullptr));
  EXPECT_TRUE(::IsWindow(host.m_hWnd));
  RECT rc = host.GetClientRect();
  EXPECT_EQ(300, rc.right);
  EXPECT_EQ(200, rc.bottom);
  wchar_t title[64] = {};
  ::GetWindowTextW(host.m_hWnd, title, 64);
  EXPECT_STREQ(L"样例图片放大器", title);
  ASSERT_NE(nullptr, host.FindChildByName(L"btn_ok"));
  EXPECT_EQ(1, host.FindChildByName(L"btn_ok")->GetID());
  EXPECT_EQ((RECT{0, 0, 300, 30}), host.FindChildByName(L"cap")->GetWindowRect());
  EXPECT_NE(nullptr, host.FindChildByName2<SCaption>(L"cap"));

  MINMAXINFO mmi{};
  // The layout's least width, 300, reaches ptMinTrackSize.
  host.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(300, mmi.ptMinTrackSize.x);

  // Resizing lays the tree out again.
  host.MoveWindow(0, 0, 400, 250);
  EXPECT_EQ((RECT{0, 0, 400, 30}), host.FindChildByName(L"cap")->GetWindowRect());

  host.CenterWindow();
  RECT wr = host.GetWindowRect();
  MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
  ::GetMonitorInfoW(::MonitorFromWindow(host.m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
  // CenterWindow with no argument centres on the nearest monitor's work area; only the horizontal
  // centre is compared.
  EXPECT_EQ((mi.rcWork.left + mi.rcWork.right) / 2, (wr.left + wr.right) / 2);

  // Centred over a window at the work area's corner, it stays on the work area.
  SHostWnd owner(L"layout:xml_host");
  ASSERT_NE(nullptr, owner.Create(nullptr));
  // The owner overhangs the bottom right of the work area. Centring over it would push the host
  // off screen, so the host is held to the work area's right and bottom edges.
  owner.MoveWindow(mi.rcWork.right - 100, mi.rcWork.bottom - 80, 300, 200);
  owner.ShowWindow(SW_SHOWNOACTIVATE);
  host.CenterWindow(owner.m_hWnd);
  wr = host.GetWindowRect();
  EXPECT_EQ(mi.rcWork.right, wr.right);
  EXPECT_EQ(mi.rcWork.bottom, wr.bottom);
  owner.DestroyWindow();

  host.ShowWindow(SW_SHOW);
  EXPECT_TRUE(host.IsWindowVisible());
  host.ShowWindow(SW_MAXIMIZE);
  EXPECT_TRUE(::IsZoomed(host.m_hWnd));
  host.ShowWindow(SW_RESTORE);
  EXPECT_FALSE(::IsZoomed(host.m_hWnd));

  // A double click on the caption maximises and restores a resizable host.
  Win32DriverMouse(host.m_hWnd, WM_LBUTTONDBLCLK, POINT{250, 10}, MK_LBUTTON, 0);
  Pump();
  EXPECT_TRUE(::IsZoomed(host.m_hWnd));
  // The caption spans the maximised client width the test expects, 1920.
  EXPECT_EQ((RECT{0, 0, 1920, 30}), host.FindChildByName(L"cap")->GetWindowRect());
  Win32DriverMouse(host.m_hWnd, WM_LBUTTONDBLCLK, POINT{250, 10}, MK_LBUTTON, 0);
  Pump();
  EXPECT_FALSE(::IsZoomed(host.m_hWnd));

  EXPECT_TRUE(host.DestroyWindow());
  // DestroyWindow clears m_hWnd.
  EXPECT_EQ(nullptr, host.m_hWnd);
}

TEST_F(SouiFixture, MainWindowQuitsWithOneAndFlagsReachTheWindow) {
  SHostWnd host(L"LAYOUT:XML_MAINHOST");
  ASSERT_NE(nullptr, host.Create(nullptr));
  // Both extended styles come from the main-host layout.
  EXPECT_TRUE(::GetWindowLongW(host.m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(::GetWindowLongW(host.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  host.PostMessage(WM_CLOSE);
  // Closing the main window ends Run with 1 and destroys the window.
  EXPECT_EQ(1, app->Run(host.m_hWnd));
  EXPECT_EQ(nullptr, host.m_hWnd);
}

TEST_F(SouiFixture, DialogEndsByCommandEventsWithIdOneOrTwoOnly) {
  ScriptDlg dlg;
  dlg.script = [&] {
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, IDOK, 0);  // ignored
    Click(dlg.m_hWnd, 160, 60);                       // btn_other: the dialog's own map
    Click(dlg.m_hWnd, 90, 60);                        // btn_cancel, id 2
    // The cancel click has already ended this run, so 9 is ignored.
    dlg.EndDialog(9);                                 // too late: the run already ends with 2
  };
  EXPECT_EQ(IDCANCEL, dlg.DoModal(nullptr));
  EXPECT_EQ(std::vector<std::wstring>{L"btn_other"}, dlg.commands);
  EXPECT_FALSE(dlg.IsWindow());

  dlg.script = [&] { Click(dlg.m_hWnd, 20, 60); };
  // The same object runs again after its window was destroyed.
  EXPECT_EQ(IDOK, dlg.DoModal(nullptr));  // a second run of the same dialog
}

TEST_F(SouiFixture, AcceleratorKeysPressTheirButtons) {
  ScriptDlg dlg;
  dlg.script = [&] {
    Win32DriverKey(dlg.m_hWnd, WM_KEYDOWN, VK_CONTROL, 0);
    // Escape with Ctrl held is not the accelerator, so the dialog is not ending; plain Escape then
    // ends it with IDCANCEL.
    Win32DriverKey(dlg.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);  // ctrl+esc is no accelerator here
    Win32DriverKey(dlg.m_hWnd, WM_KEYUP, VK_ESCAPE, 0);
    Win32DriverKey(dlg.m_hWnd, WM_KEYUP, VK_CONTROL, 0);
    Pump();
    EXPECT_FALSE(dlg.IsEnding());
    Win32DriverKey(dlg.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    Win32DriverKey(dlg.m_hWnd, WM_KEYUP, VK_ESCAPE, 0);
  };
  EXPECT_EQ(IDCANCEL, dlg.DoModal(nullptr));
}

TEST_F(SouiFixture, NestedDialogsEndInEitherOrder) {
  SHostWnd owner(L"LAYOUT:XML_HOST");
  ASSERT_NE(nullptr, owner.Create(nullptr));
  ScriptDlg outer, inner;
  std::vector<std::string> log;
  for (bool innerFirst : {true, false}) {
    SCOPED_TRACE(innerFirst);
    log.clear();
    outer.script = [&] {
      EXPECT_FALSE(::IsWindowEnabled(owner.m_hWnd));
      // The inner dialog runs nested inside the outer one's script.
      log.push_back("inner=" + std::to_string(inner.DoModal(outer.m_hWnd)));
      EXPECT_TRUE(::IsWindowEnabled(outer.m_hWnd));
      if (innerFirst) outer.EndDialog(5);
    };
    inner.script = [&] {
      EXPECT_FALSE(::IsWindowEnabled(outer.m_hWnd));
      // Ending outer while inner runs still yields "inner=7" before "outer=5"; outer returns only
      // after inner has.
      if (!innerFirst) outer.EndDialog(5);
      inner.EndDialog(7);
      // Only the first EndDialog of a run counts.
      inner.EndDialog(8);  // once per run
    };
    log.push_back("outer=" + std::to_string(outer.DoModal(owner.m_hWnd)));
    EXPECT_EQ((std::vector<std::string>{"inner=7", "outer=5"}), log);
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
  }
  // A disabled parent stays disabled; the desktop is never touched.
  ::EnableWindow(owner.m_hWnd, FALSE);
  outer.script = [&] { outer.EndDialog(3); };
  EXPECT_EQ(3, outer.DoModal(owner.m_hWnd));
  EXPECT_FALSE(::IsWindowEnabled(owner.m_hWnd));
  // The desktop as parent is accepted and never disabled.
  EXPECT_EQ(3, outer.DoModal(::GetDesktopWindow()));
}

// Without a parent the thread's active window owns the dialog and waits under it.
TEST_F(SouiFixture, ADialogWithoutParentHoldsTheActiveWindow) {
  SHostWnd owner(L"LAYOUT:XML_HOST");
  ASSERT_NE(nullptr, owner.Create(nullptr));
  owner.ShowWindow(SW_SHOWNORMAL);
  ASSERT_EQ(owner.m_hWnd, ::GetActiveWindow());
  ScriptDlg dlg;
  HWND ownerSeen = nullptr;
  bool disabled = false;
  dlg.script = [&] {
    // The owner is read inside the modal loop, while the dialog still exists.
    ownerSeen = ::GetWindow(dlg.m_hWnd, GW_OWNER);
    disabled = !::IsWindowEnabled(owner.m_hWnd);
    dlg.EndDialog(4);
  };
  EXPECT_EQ(4, dlg.DoModal(nullptr));
  EXPECT_EQ(owner.m_hWnd, ownerSeen);
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
  // With no active window the dialog has no owner.
  owner.ShowWindow(SW_HIDE);
  // With the owner hidden no window is active, so the next run has no owner.
  ASSERT_EQ(nullptr, ::GetActiveWindow());
  EXPECT_EQ(4, dlg.DoModal(nullptr));
  EXPECT_EQ(nullptr, ownerSeen);
  owner.DestroyWindow();
}

TEST_F(SouiFixture, WorkerSendIsServedWhileTheDialogRuns) {
  ScriptDlg dlg;
  std::thread worker;
  LRESULT answer = 0;
  dlg.onWorker = [&] {
    dlg.EndDialog(42);
    return LRESULT(77);
  };
  dlg.script = [&] {
    HWND hwnd = dlg.m_hWnd;
    // The worker's SendMessageW blocks until the dialog thread serves kWorker inside its modal
    // loop. The handler ends the dialog with 42 and answers 77, and the thread is joined once
    // DoModal returns.
    worker = std::thread([hwnd, &answer] { answer = ::SendMessageW(hwnd, kWorker, 0, 0); });
  };
  EXPECT_EQ(42, dlg.DoModal(nullptr));
  worker.join();
  EXPECT_EQ(77, answer);
}

TEST_F(SouiFixture, WindowTimersAndTimelineRunOnTheHost) {
  struct Ticker : ITimelineHandler {
    void OnNextFrame() override { ++ticks; }
    int ticks = 0;
  } ticker;
  SHostWnd host(L"LAYOUT:XML_HOST");
  ASSERT_NE(nullptr, host.Create(nullptr));
  EXPECT_TRUE(host.RegisterTimelineHandler(&ticker));
  EXPECT_FALSE(host.RegisterTimelineHandler(&ticker));
  MSG msg;
  while (ticker.ticks < 2 && ::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  EXPECT_TRUE(host.UnregisterTimelineHandler(&ticker));
  EXPECT_EQ(2, ticker.ticks);
}
