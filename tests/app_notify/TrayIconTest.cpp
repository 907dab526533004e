// The tray icon: its attributes and the record it hands the notification
// area, the menu kinds, the animation's frames, clicks while a modal dialog
// is open, the area coming back, icons changed at run time, and what the
// control's end, its host's or its message window's leaves behind.
#include "NotifyFixture.h"
#include "app/SDlgBase.h"
#include "win32/drivers_testing.h"
#include "win32/win32_testing.h"

using namespace SOUI;
using apptest::PumpPending;

namespace {

// Every test builds its icon through MakeIcon, which destroys the previous host first. Loops over
// cases therefore always face exactly one icon.
class TrayIconTest : public NotifyFixture {};

// In row two, MISSING fails to load and is dropped, leaving 2 icons, and the hex deficoidx 0x1
// selects index 1. A deficoidx of 5 lies past both icons and falls back to 0. A startframe of -1
// keeps the default 1. Both menuRoot and menuItem roots count as the extended kind, while a popup
// root or a missing resource gives no menu.
TEST_F(TrayIconTest, AttributeTable) {
  struct Case {
    std::string attrs;
    int icons;
    int iconIndex, startFrame, duration, menuKind;
    std::wstring tip;
  } cases[] = {
      {"", 0, 0, 1, 200, kTrayMenuNone, L""},
      {"ico=\"ICON_A:16;MISSING;ICON_B\" deficoidx=\"0x1\" tip=\"放大器\"", 2, 1, 1, 200, kTrayMenuNone, L"放大器"},
      {"ico=\"ICON_A;ICON_B\" deficoidx=\"5\"", 2, 0, 1, 200, kTrayMenuNone, L""},  // beyond the icons: icon 0
      {"ico=\"MISSING\" startframe=\"0x2\" duration=\"50\"", 0, 0, 2, 50, kTrayMenuNone, L""},
      {"startframe=\"-1\"", 0, 0, 1, 200, kTrayMenuNone, L""},  // a negative first frame is refused
      {"menu=\"SMENU:menu_classic\"", 0, 0, 1, 200, kTrayMenuClassic, L""},
      {"menu=\"SMENU:menu_ex\"", 0, 0, 1, 200, kTrayMenuEx, L""},
      {"menu=\"SMENU:menu_item\"", 0, 0, 1, 200, kTrayMenuEx, L""},
      {"menu=\"SMENU:menu_bad\"", 0, 0, 1, 200, kTrayMenuNone, L""},
      {"menu=\"SMENU:missing\"", 0, 0, 1, 200, kTrayMenuNone, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    RecordingIcon* icon = MakeIcon(c.attrs);
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(c.icons, icon->GetIconCount());
    EXPECT_EQ(c.iconIndex, icon->GetIconIndex());
    EXPECT_EQ(c.startFrame, icon->GetStartFrame());
    EXPECT_EQ(c.duration, icon->GetDuration());
    EXPECT_EQ(c.menuKind, icon->GetMenuKind());
    EXPECT_EQ(c.tip, icon->GetTip());
    // The record as the notification area got it.
    const NOTIFYICONDATAW& data = icon->GetNotifyData();
    EXPECT_EQ(kNotifyIconDataSize, data.cbSize);
    EXPECT_EQ(MsgHwnd(icon), data.hWnd);
    // 100 is the icon id. The tray messages the other tests send carry the same value as
    // kTrayIconId.
    EXPECT_EQ(100u, data.uID);
    // 7 is NIF_MESSAGE | NIF_ICON | NIF_TIP (1 | 2 | 4). It is set even when the tip is empty.
    EXPECT_EQ(7u, data.uFlags);
    EXPECT_EQ(0x472u, data.uCallbackMessage);
    // With no icons loaded, the record holds a fallback handle, so both sides are forced to null.
    // Only rows that loaded icons check that the record holds the icon at the chosen index.
    EXPECT_EQ(c.icons ? icon->GetIcon(c.iconIndex) : nullptr, c.icons ? data.hIcon : nullptr);
    // This reads the driver's notification area. Exactly one entry also shows that rebuilding the
    // host removed the previous row's icon.
    const auto shown = Win32GetNotifyIcons();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(MsgHwnd(icon), shown[0].hwnd);
    EXPECT_EQ(0x472u, shown[0].callbackMessage);
    EXPECT_EQ(16, shown[0].iconSize.cx);  // the program's icon at 16 pixels when it has none
    EXPECT_EQ(c.tip, shown[0].tip);
  }
}

// The message window receives the callback messages, is never shown and has no parent; its title
// is asserted exactly as it stands.
TEST_F(TrayIconTest, TheMessageWindowIsHiddenAndMessageOnly) {
  RecordingIcon* icon = MakeIcon("");
  HWND msg = MsgHwnd(icon);
  ASSERT_TRUE(::IsWindow(msg));
  EXPECT_FALSE(::IsWindowVisible(msg));
  EXPECT_EQ(nullptr, ::GetAncestor(msg, GA_PARENT));
  wchar_t title[64] = {};
  ::GetWindowTextW(msg, title, 64);
  EXPECT_STREQ(L"shell_nofity_msg_windows", title);
}

// Changing the tip returns S_OK and reaches the area at once, with no redraw flag.
TEST_F(TrayIconTest, TipAtRunTime) {
  RecordingIcon* icon = MakeIcon("tip=\"one\"");
  EXPECT_EQ(S_OK, icon->SetTip(L"two", FALSE));
  EXPECT_EQ(L"two", Win32GetNotifyIcons().at(0).tip);
  // An empty tip is refused with S_FALSE, and the previous tip is kept.
  EXPECT_EQ(S_FALSE, icon->SetTip(L"", FALSE));
  EXPECT_EQ(L"two", icon->GetTip());
  // At most 127 characters reach the area.
  EXPECT_EQ(S_OK, icon->SetTip(std::wstring(200, L'x').c_str(), FALSE));
  EXPECT_EQ(127u, Win32GetNotifyIcons().at(0).tip.size());
}

// Each row sends one right-button press. A classic menu lists its XML items as written. The
// extended menu has ids 42 and 43, and its first item's text depends on whether the main window is
// visible. A bad menu or no menu shows nothing.
TEST_F(TrayIconTest, MenuKinds) {
  struct Case {
    std::string attrs;
    bool mainShown;
    std::vector<std::wstring> menus;
  } cases[] = {
      {"menu=\"SMENU:menu_classic\"", false, {L"7 项"}},
      {"menu=\"SMENU:menu_ex\"", false, {L"42 打开主界面|43 退出程序"}},
      {"menu=\"SMENU:menu_ex\"", true, {L"42 隐藏主窗口|43 退出程序"}},
      {"menu=\"SMENU:menu_bad\"", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    ::ShowWindow(main, c.mainShown ? SW_SHOW : SW_HIDE);
    RecordingIcon* icon = MakeIcon(c.attrs);
    ::SendMessageW(MsgHwnd(icon), WM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONDOWN);
    // MakeIcon creates a fresh host and icon for each row, so both the menus and the host's seen
    // lines start empty.
    EXPECT_EQ(c.menus, icon->menus);
    // The host saw the message first and left it.
    EXPECT_EQ(std::vector<std::wstring>{L"1138 100 516"}, host->seen);
  }
}

// 273 is WM_COMMAND and 43 is the id ID_APP_EXIT carries; the host sees the command sent to the
// message window. With takeTray set, the host consumes the tray message, so the icon never builds
// its menu.
TEST_F(TrayIconTest, CommandsAndClicksGoToTheHostFirst) {
  RecordingIcon* icon = MakeIcon("menu=\"SMENU:menu_ex\"");
  ::SendMessageW(MsgHwnd(icon), WM_COMMAND, ID_APP_EXIT, 0);
  host->takeTray = true;
  ::SendMessageW(MsgHwnd(icon), WM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONDOWN);
  EXPECT_EQ((std::vector<std::wstring>{L"273 43 0", L"1138 100 516"}), host->seen);
  EXPECT_TRUE(icon->menus.empty());
}

// Only WM_LBUTTONDOWN shows and activates the main window. Mouse moves and button releases are
// ignored.
TEST_F(TrayIconTest, LeftClickBringsTheMainWindowBack) {
  RecordingIcon* icon = MakeIcon("");
  ASSERT_FALSE(::IsWindowVisible(main));
  ::SendMessageW(MsgHwnd(icon), WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN);
  EXPECT_TRUE(::IsWindowVisible(main));
  EXPECT_EQ(main, ::GetActiveWindow());
  // Other mouse messages do nothing.
  ::ShowWindow(main, SW_HIDE);
  ::SendMessageW(MsgHwnd(icon), WM_TRAY_NOTIFY, kTrayIconId, WM_MOUSEMOVE);
  ::SendMessageW(MsgHwnd(icon), WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONUP);
  EXPECT_FALSE(::IsWindowVisible(main));
}

// Pushing a dialog onto the modal stack disables the icon's message window, and while it is
// disabled both clicks do nothing. Removing the dialog re-enables the window, after which a right
// click shows the menu.
TEST_F(TrayIconTest, ClicksAreIgnoredWhileADialogIsOpen) {
  RecordingIcon* icon = MakeIcon("menu=\"SMENU:menu_ex\"");
  HWND msg = MsgHwnd(icon);
  FakeDialog dialog;
  CModalDlgStack::Instance()->PushDialog(&dialog);
  EXPECT_FALSE(::IsWindowEnabled(msg));
  ::SendMessageW(msg, WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN);
  ::SendMessageW(msg, WM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONDOWN);
  EXPECT_FALSE(::IsWindowVisible(main));
  EXPECT_TRUE(icon->menus.empty());
  CModalDlgStack::Instance()->RemoveDialog(&dialog);
  EXPECT_TRUE(::IsWindowEnabled(msg));
  ::SendMessageW(msg, WM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONDOWN);
  EXPECT_EQ(1u, icon->menus.size());
}

// What the tray did while a real dialog ran its loop, and the click that ends it.
struct DuringDialog {
  // The fields start at the opposite of what the test expects (enabled, shown, 99 menus). The
  // assertions therefore also prove the timer callback ran.
  HWND msg = nullptr;
  HWND main = nullptr;
  SDlgBase* dialog = nullptr;
  RecordingIcon* icon = nullptr;
  bool msgEnabled = true, mainShown = true;
  size_t menus = 99;
};
// A global, because the timer callback receives no user data.
DuringDialog g_during;

// This runs inside the dialog's modal loop and kills its own timer, so it fires once. After
// recording the tray's state, it clicks at (50, 25), which lies inside the OK button at 10,10
// sized 80 by 30. That click ends the dialog.
void CALLBACK ClickTrayThenOk(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  g_during.msgEnabled = ::IsWindowEnabled(g_during.msg) != FALSE;
  ::SendMessageW(g_during.msg, WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN);
  ::SendMessageW(g_during.msg, WM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONDOWN);
  g_during.mainShown = ::IsWindowVisible(g_during.main) != FALSE;
  g_during.menus = g_during.icon->menus.size();
  HeadlessInjectMouse(g_during.dialog->m_hWnd, WM_MOUSEMOVE, 50, 25);
  HeadlessInjectMouse(g_during.dialog->m_hWnd, WM_LBUTTONDOWN, 50, 25, MK_LBUTTON);
  HeadlessInjectMouse(g_during.dialog->m_hWnd, WM_LBUTTONUP, 50, 25);
}

// DoModal returns 1, the id of the button the timer callback clicks.
TEST_F(TrayIconTest, ClicksDoNothingWhileARealDialogRuns) {
  RecordingIcon* icon = MakeIcon("menu=\"SMENU:menu_ex\"");
  app->Mem()->Put(L"LAYOUT", L"xml_dlg",
                  "<SOUI width=\"200\" height=\"100\"><root>"
                  "<button id=\"1\" name=\"ok\" pos=\"10,10\" size=\"80,30\">OK</button></root></SOUI>");
  SDlgBase dialog(L"LAYOUT:xml_dlg");
  g_during = DuringDialog{MsgHwnd(icon), main, &dialog, icon};
  ::SetTimer(nullptr, 0, 10, ClickTrayThenOk);
  EXPECT_EQ(1, dialog.DoModal(host->m_hWnd));
  EXPECT_FALSE(g_during.msgEnabled);
  EXPECT_FALSE(g_during.mainShown);
  EXPECT_EQ(0u, g_during.menus);
  // After the dialog the same clicks act.
  EXPECT_TRUE(::IsWindowEnabled(MsgHwnd(icon)));
  ::SendMessageW(MsgHwnd(icon), WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN);
  EXPECT_TRUE(::IsWindowVisible(main));
}

// With three icons and start frame 1, the ticks alternate between icons 1 and 2 and never show
// icon 0.
TEST_F(TrayIconTest, AnimationCyclesFromTheStartFrameAndReturnsToTheStillIcon) {
  RecordingIcon* icon = MakeIcon("ico=\"ICON_A;ICON_B;ICON_C\" startframe=\"1\" duration=\"50\"");
  HWND msg = MsgHwnd(icon);
  icon->StartAnimation();
  ASSERT_TRUE(icon->IsAnimating());
  std::vector<HICON> shown;
  for (int tick = 0; tick < 5; ++tick) {
    ::SendMessageW(msg, WM_TIMER, kTrayAnimationTimer, 0);
    shown.push_back(icon->GetNotifyData().hIcon);
  }
  const HICON a = icon->GetIcon(0), b = icon->GetIcon(1), c = icon->GetIcon(2);
  EXPECT_EQ((std::vector<HICON>{b, c, b, c, b}), shown);
  // A new still icon waits for the end of the animation.
  icon->SetIconIndex(2);
  EXPECT_EQ(b, icon->GetNotifyData().hIcon);
  icon->StopAnimation();
  EXPECT_FALSE(icon->IsAnimating());
  EXPECT_EQ(c, icon->GetNotifyData().hIcon);
  EXPECT_FALSE(::KillTimer(msg, kTrayAnimationTimer));  // the timer is gone
  icon->SetIconIndex(0);
  EXPECT_EQ(a, icon->GetNotifyData().hIcon);
  // Index 3 is outside the three icons and is ignored, so the index stays at 0.
  icon->SetIconIndex(3);  // outside the icons: nothing
  EXPECT_EQ(0, icon->GetIconIndex());
}

// Two icons from start frame 1 leave a single frame, so no animation starts; from frame 0 there
// are two. A start frame of -1 is refused and stays 1, so the first tick shows icon 1.
TEST_F(TrayIconTest, AnimationNeedsTwoFramesFromTheStartFrame) {
  RecordingIcon* icon = MakeIcon("ico=\"ICON_A;ICON_B\" startframe=\"1\"");
  icon->StartAnimation();
  EXPECT_FALSE(icon->IsAnimating());
  icon = MakeIcon("ico=\"ICON_A;ICON_B\" startframe=\"0\"");
  icon->StartAnimation();
  EXPECT_TRUE(icon->IsAnimating());
  // A refused negative start frame keeps the animation inside the icons.
  icon = MakeIcon("ico=\"ICON_A;ICON_B;ICON_C\" startframe=\"-1\"");
  icon->StartAnimation();
  ::SendMessageW(MsgHwnd(icon), WM_TIMER, kTrayAnimationTimer, 0);
  EXPECT_EQ(icon->GetIcon(1), icon->GetNotifyData().hIcon);
}

TEST_F(TrayIconTest, TheIconComesBackWithTheNotificationArea) {
  RecordingIcon* icon = MakeIcon("tip=\"back\"");
  ASSERT_EQ(1u, Win32GetNotifyIcons().size());
  // This simulates the notification area restarting, which empties its icon list. The control
  // re-adds its icon, with the same window and tip, once the pending messages are pumped.
  Win32DriverTrayCreated();
  EXPECT_TRUE(Win32GetNotifyIcons().empty());
  PumpPending();
  const auto shown = Win32GetNotifyIcons();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(MsgHwnd(icon), shown[0].hwnd);
  EXPECT_EQ(L"back", shown[0].tip);
}

// Destroying the host removes the icon and kills the animation timer synchronously. The message
// window survives until its queued close is pumped.
TEST_F(TrayIconTest, FinalReleaseStopsTheAnimationFirstAndTakesEverythingAway) {
  RecordingIcon* icon = MakeIcon("ico=\"ICON_A;ICON_B;ICON_C\"");
  HWND msg = MsgHwnd(icon);
  icon->StartAnimation();
  ASSERT_TRUE(icon->IsAnimating());
  host->DestroyWindow();
  // Before the message window has its WM_CLOSE: no icon, no timer left.
  EXPECT_TRUE(Win32GetNotifyIcons().empty());
  EXPECT_FALSE(::KillTimer(msg, kTrayAnimationTimer));
  ASSERT_TRUE(::IsWindow(msg));
  PumpPending();
  EXPECT_FALSE(::IsWindow(msg));
  // The stack no longer holds the message window.
  FakeDialog dialog;
  CModalDlgStack::Instance()->PushDialog(&dialog);
  CModalDlgStack::Instance()->RemoveDialog(&dialog);
}

TEST_F(TrayIconTest, ShowAndHideNeedTheRecord) {
  // An icon not created from a layout has no record, so Show fails. Release drops the only
  // reference.
  auto* bare = new RecordingIcon();
  EXPECT_FALSE(bare->Show());
  bare->Release();
  RecordingIcon* icon = MakeIcon("");
  EXPECT_TRUE(icon->Hide());
  EXPECT_TRUE(Win32GetNotifyIcons().empty());
  // Hide and Show succeed only when they change the icon's state.
  EXPECT_FALSE(icon->Hide());
  EXPECT_TRUE(icon->Show());
  EXPECT_FALSE(icon->Show());  // added already
  EXPECT_EQ(1u, Win32GetNotifyIcons().size());
}

// A tray click and a command are posted and left queued before the host goes, in both orders of
// window destruction and deletion. RecordingHost's operator delete overwrites the freed host, so a
// queued message that still reached it would not pass unnoticed.
TEST_F(TrayIconTest, ClicksAndCommandsQueuedBeforeTheHostWentReachNoOne) {
  for (const bool destroyFirst : {true, false}) {
    SCOPED_TRACE(destroyFirst ? "window destroyed, then the host deleted" : "host deleted with its window");
    RecordingIcon* icon = MakeIcon("menu=\"SMENU:menu_ex\"");
    HWND msg = MsgHwnd(icon);
    ::ShowWindow(main, SW_HIDE);
    ::PostMessageW(msg, WM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONDOWN);
    ::PostMessageW(msg, WM_COMMAND, ID_APP_EXIT, 0);
    if (destroyFirst) host->DestroyWindow();
    host.reset();
    PumpPending();
    EXPECT_FALSE(::IsWindow(msg));
    EXPECT_TRUE(Win32GetNotifyIcons().empty());
  }
}

// SetIcons replaces the list. In row one, still index 1 lies beyond the single new icon; in row
// two nothing loads, leaving no icons. In every row the area still shows a 16-pixel picture, and
// it keeps both that picture and the new tip after the area restarts.
TEST_F(TrayIconTest, IconsChangedAtRunTimeStayShown) {
  struct Case {
    std::string attrs;
    const wchar_t* icons;
    int count;
  } cases[] = {
      {"ico=\"ICON_A;ICON_B\" deficoidx=\"1\"", L"ICON_C", 1},  // the still icon's index is beyond the new ones
      {"ico=\"ICON_A\"", L"MISSING", 0},                        // none loads: the program's icon
      {"", L"ICON_A;ICON_B", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    RecordingIcon* icon = MakeIcon(c.attrs);
    icon->SetIcons(c.icons);
    ASSERT_EQ(c.count, icon->GetIconCount());
    if (c.count) {
      EXPECT_EQ(icon->GetIcon(icon->GetIconIndex()), icon->GetNotifyData().hIcon);
    }
    EXPECT_EQ(S_OK, icon->SetTip(L"after", FALSE));
    auto shown = Win32GetNotifyIcons();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(16, shown[0].iconSize.cx);
    // The notification area restarts: the icon comes back with its picture.
    Win32DriverTrayCreated();
    PumpPending();
    shown = Win32GetNotifyIcons();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(16, shown[0].iconSize.cx);
    EXPECT_EQ(L"after", shown[0].tip);
  }
}

// Destroying the message window directly makes the control drop its pointer, remove the icon and
// stop the animation. The later host destruction then finds nothing left to remove.
TEST_F(TrayIconTest, TheIconGoesWithItsMessageWindow) {
  RecordingIcon* icon = MakeIcon("ico=\"ICON_A;ICON_B;ICON_C\"");
  icon->StartAnimation();
  ASSERT_TRUE(icon->IsAnimating());
  ::DestroyWindow(MsgHwnd(icon));
  EXPECT_EQ(nullptr, icon->GetMsgWnd());
  EXPECT_TRUE(Win32GetNotifyIcons().empty());
  EXPECT_FALSE(icon->IsAnimating());
  // The control's own end has nothing left to take away.
  host->DestroyWindow();
  PumpPending();
  EXPECT_TRUE(Win32GetNotifyIcons().empty());
}

}  // namespace
