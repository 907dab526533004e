// The floating ball and the tray icon on the program's own main window: their
// menus (run for real and clicked in their own loops) and clicks show, hide
// and close it.
#include "MainWndFixture.h"
#include "app/SDlgFlow.h"
#include "app/SShellNotifyIcon.h"
#include "win32/drivers.h"
#include "../support/menu_click.h"
#include "win32/drivers_testing.h"
#include "win32/win32_testing.h"

namespace apptest {
namespace {

class NotifyMainWndTest : public MainWndTest {
 protected:
  void TearDown() override {
    SDlgFlow::DeleteInstance();
    MainWndTest::TearDown();
  }
  void RightClickBall(SDlgFlow* ball) {
    HeadlessInjectMouse(ball->m_hWnd, WM_RBUTTONDOWN, 40, 40, MK_RBUTTON);
    HeadlessInjectMouse(ball->m_hWnd, WM_RBUTTONUP, 40, 40);
    PumpPending();
  }
};

TEST_F(NotifyMainWndTest, BallMenuOpensAndClosesTheMainWindow) {
  SDlgFlow* ball = SDlgFlow::GetInstance();
  main->ShowWindow(SW_HIDE);
  test_menu::ChooseNextMenuRow(1);  // 打开主界面
  RightClickBall(ball);
  EXPECT_TRUE(main->IsWindowVisible());
  test_menu::ChooseNextMenuRow(2);  // 退出程序: the main window closes as its close button would
  RightClickBall(ball);
  EXPECT_FALSE(main->IsWindow());
  EXPECT_TRUE(ball->IsWindowVisible());
}

TEST_F(NotifyMainWndTest, TrayIconInTheMainWindowHidesAndBringsItBack) {
  ASSERT_TRUE(main->GetRoot()->CreateChildrenFromXml(L"<shellnotifyicon name=\"tray\" menu=\"SMENU:MENU_TRAY\" tip=\"t\"/>"));
  auto* icon = main->FindChildByName2<SOUI::SShellNotifyIcon>(L"tray");
  ASSERT_NE(nullptr, icon);
  ASSERT_NE(nullptr, icon->GetMsgWnd());
  HWND msg = icon->GetMsgWnd()->m_hWnd;
  ASSERT_EQ(1u, Win32GetNotifyIcons().size());
  EXPECT_EQ(SOUI::kTrayMenuEx, icon->GetMenuKind());
  // The menu's first item hides the visible main window (the main window handles 42).
  test_menu::ChooseNextMenuRow(0);
  ::SendMessageW(msg, SOUI::WM_TRAY_NOTIFY, SOUI::kTrayIconId, WM_RBUTTONDOWN);
  PumpPending();
  EXPECT_FALSE(main->IsWindowVisible());
  // A left click brings it back.
  ::SendMessageW(msg, SOUI::WM_TRAY_NOTIFY, SOUI::kTrayIconId, WM_LBUTTONDOWN);
  EXPECT_TRUE(main->IsWindowVisible());
  // The control's end takes the icon and its window away.
  main->GetRoot()->DestroyChild(icon);
  PumpPending();
  EXPECT_TRUE(Win32GetNotifyIcons().empty());
  EXPECT_FALSE(::IsWindow(msg));
}

}  // namespace
}  // namespace apptest
