// The popup windows on a real GTK display (Xvfb): the combo box's list and a
// menu, clicked through the X server; skipped where Xvfb or xdotool is missing.
#include <string>
#include <vector>

#include "../support/gtk_suite_display.h"
#include "../support/xvfb.h"
#include "controls_fixture.h"
#include "soui/SHostWnd.h"
#include "soui/controls/SComboBox.h"
#include "soui/controls/SMenu.h"
#include "win32/drivers.h"

using namespace SOUI;

namespace {

class ComboHost : public SHostWnd {
 public:
  ComboHost() : SHostWnd(L"LAYOUT:XML_COMBOHOST") {}
  std::vector<int> chosen;
  EVENT_MAP_BEGIN()
    EVENT_NAME_HANDLER(L"com", EVT_CB_SELCHANGE, OnSel)
  EVENT_MAP_BREAK()
  void OnSel(EventArgs* e) { chosen.push_back(static_cast<EventCBSelChange*>(e)->nCurSel); }
};

// Clicks through the X server on its timer while a menu runs its own loop.
class MenuOwner : public SHostWnd {
 public:
  SMenu* menu = nullptr;
  int ticks = 0;
  bool clicked = false;
  std::vector<WPARAM> commands;
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD id = 0) override;
};

bool XClick(int x, int y) {
  return test_x11::RunAndWait({test_x11::kXdotool, "mousemove", "--sync", std::to_string(x), std::to_string(y), "click",
                               "1"}) == 0;
}

BOOL MenuOwner::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, DWORD id) {
  if (uMsg == WM_COMMAND) {
    commands.push_back(wParam);
    return TRUE;
  }
  if (uMsg == WM_TIMER && wParam == 99) {
    ++ticks;
    // Once the menu is up: its second item (rows of 30 px from y 300).
    if (ticks == 15 && menu->GetMenuWnd() && menu->GetMenuWnd()->IsOpen()) clicked = XClick(330, 300 + 1 + 30 + 15);
    if (ticks > 300) menu->EndMenu(0);
    return TRUE;
  }
  return SHostWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, id);
}

TEST_F(ControlsFixture, ComboListAndMenuOnAGtkDisplay) {
  if (!test_x11::ToolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  ASSERT_EQ("", test_x11::StartGtkDriverOnSharedDisplay(/*needsXdotool=*/true));
  {
    ComboHost host;
    ASSERT_NE(nullptr, host.Create(nullptr));
    host.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    host.ShowWindow(SW_SHOW);
    auto* com = host.FindChildByName2<SComboBox>(L"com");
    ASSERT_NE(nullptr, com);
    // Serve messages (GTK's included) on a timer tick that drives the script:
    // open the list on the box, and once it has been up a while click its
    // third item (rows of 30 px below the box, which spans y 110..140).
    ::SetTimer(host.m_hWnd, 99, 20, nullptr);
    bool boxClicked = false, itemClicked = false;
    int openTicks = 0;
    MSG msg;
    for (int ticks = 0; host.chosen.empty() && ticks < 400 && ::GetMessageW(&msg, nullptr, 0, 0) > 0;) {
      if (msg.message == WM_TIMER && msg.wParam == 99) {
        ++ticks;
        if (ticks == 10) boxClicked = XClick(160, 125);
        if (com->IsDroppedDown() && ++openTicks == 10) itemClicked = XClick(160, 140 + 1 + 2 * 30 + 15);
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::KillTimer(host.m_hWnd, 99);
    EXPECT_TRUE(boxClicked && itemClicked) << "xdotool could not click";
    EXPECT_EQ(std::vector<int>{2}, host.chosen);
    EXPECT_FALSE(com->IsDroppedDown());
    EXPECT_EQ(2, com->GetCurSel());
    host.DestroyWindow();
  }
  // A menu in its own loop, on the same display (GTK opens one display per process).
  {
    MenuOwner owner;
    ASSERT_NE(nullptr, owner.Create(nullptr, 50, 50, 200, 100));
    owner.ShowWindow(SW_SHOW);
    SMenu menu;
    ASSERT_TRUE(menu.LoadMenu(L"SMENU:menu_test"));
    menu.AppendMenu(MF_STRING, 1, L"软件教程");
    menu.AppendMenu(MF_STRING, 4, L"检查更新");
    owner.menu = &menu;
    ::SetTimer(owner.m_hWnd, 99, 20, nullptr);
    const UINT id = menu.TrackPopupMenu(0, 300, 300, owner.m_hWnd);
    ::KillTimer(owner.m_hWnd, 99);
    EXPECT_TRUE(owner.clicked) << "xdotool could not click";
    EXPECT_EQ(4u, id);
    EXPECT_EQ(std::vector<WPARAM>{MAKEWPARAM(4, 0)}, owner.commands);
    owner.DestroyWindow();
  }
  Pump();
  Win32UseDriver(nullptr);
}

}  // namespace
