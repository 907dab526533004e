// Menus: a choice reaches the owner as WM_COMMAND (id, 0); cancelling sends nothing.
#include <functional>
#include <vector>

#include "controls_fixture.h"
#include "soui/SHostWnd.h"
#include "soui/controls/SMenu.h"
#include "win32/driver.h"

using namespace SOUI;

namespace {

// A private message posted to the owner just before tracking starts. The menu's modal loop
// dispatches it, so the test script runs while the menu window is open.
constexpr UINT kScript = WM_USER + 77;

// Records every WM_COMMAND with its wParam and lParam. Runs `script` each time kScript arrives,
// and passes all other messages on to SHostWnd.
class OwnerWnd : public SHostWnd {
 public:
  std::function<void()> script;
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD id = 0) override {
    if (uMsg == WM_COMMAND) {
      commands.push_back({wParam, lParam});
      return TRUE;
    }
    if (uMsg == kScript) {
      if (script) script();
      return TRUE;
    }
    return SHostWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, id);
  }
};

class MenuTest : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    // The owner window has to exist first: Track posts kScript to its handle and passes that
    // handle to TrackPopupMenu.
    ASSERT_NE(nullptr, owner.Create(nullptr, 0, 0, 300, 300));
    ASSERT_TRUE(menu.LoadMenu(L"SMENU:menu_test"));
    // These appends give positions 0..3 the ids 1, 4, 3, 6. So FindCommand(4) is 1, and the
    // keyboard test's third item carries id 3.
    menu.AppendMenu(MF_STRING, 1, L"软件教程");
    menu.AppendMenu(MF_STRING, 4, L"检查更新");
    menu.AppendMenu(MF_STRING, 3, L"问题反馈");
    menu.AppendMenu(MF_STRING, 6, L"关于我们");
  }
  void TearDown() override {
    owner.DestroyWindow();
    ControlsFixture::TearDown();
  }
  // Runs the menu at (100, 100) with a script played once its loop runs.
  UINT Track(SMenuBase& m, std::function<void(HWND)> play, UINT flags = 0) {
    // `m` is captured by reference. That works because TrackPopupMenu does not return until the
    // loop ends, so `m` outlives every run of the script.
    owner.script = [&m, play] { play(m.GetMenuWnd()->m_hWnd); };
    ::PostMessageW(owner.m_hWnd, kScript, 0, 0);
    // Returns the chosen id, or 0 when the menu is cancelled, as the tests below expect.
    return m.TrackPopupMenu(flags, 100, 100, owner.m_hWnd);
  }
  // The move comes before the press so the menu sees the pointer over that spot before the button
  // goes down.
  static void ClickAt(HWND wnd, int x, int y) {
    Win32DriverMouse(wnd, WM_MOUSEMOVE, POINT{x, y}, 0, 0);
    Win32DriverMouse(wnd, WM_LBUTTONDOWN, POINT{x, y}, MK_LBUTTON, 0);
    Win32DriverMouse(wnd, WM_LBUTTONUP, POINT{x, y}, 0, 0);
  }
  OwnerWnd owner;
  SMenu menu;
};

TEST_F(MenuTest, TemplateLookAndItems) {
  EXPECT_EQ(4, menu.GetMenuItemCount());
  EXPECT_EQ(30, menu.GetAttr().itemHeight);
  EXPECT_EQ(RGBA(0xdd, 0x24, 0x21, 255), menu.GetAttr().colorTextSel);
  EXPECT_EQ(1, menu.FindCommand(4));
  SMenu wrongKind;
  EXPECT_FALSE(wrongKind.LoadMenu(L"menu_ex"));  // a menuRoot template is the extended kind
  EXPECT_FALSE(wrongKind.LoadMenu(L"SMENU:no_such_menu"));
}

TEST_F(MenuTest, ClickedItemReachesTheOwnerAsCommand) {
  HWND seen = nullptr;
  RECT rc{};
  const UINT id = Track(menu, [&](HWND m) {
    seen = m;
    ::GetWindowRect(m, &rc);
    // y = 1 + 30 + 15: one border pixel, the 30-pixel first item, then the middle of the second
    // item, which has id 4.
    ClickAt(m, 20, 1 + 30 + 15);  // the second item
  });
  EXPECT_EQ(4u, id);
  EXPECT_EQ(100, rc.left);
  // The menu opens at (100, 100). Its bottom is 100 + 4 items × 30 + 2 border pixels = 222.
  EXPECT_EQ(100 + 4 * 30 + 2, rc.bottom);
  ASSERT_EQ(1u, owner.commands.size());
  EXPECT_EQ(MAKEWPARAM(4, 0), owner.commands[0].first);
  EXPECT_EQ(0, owner.commands[0].second);
  // Once tracking returns, the menu's window is already destroyed.
  EXPECT_FALSE(::IsWindow(seen));
}

TEST_F(MenuTest, CancellingSendsNothing) {
  // The point lies outside the menu window, so the click dismisses it without a choice.
  EXPECT_EQ(0u, Track(menu, [](HWND m) { ClickAt(m, -40, -40); }));
  EXPECT_EQ(0u, Track(menu, [](HWND m) { Win32DriverKey(m, WM_KEYDOWN, VK_ESCAPE, 0); }));
  // A disabled item cannot be chosen.
  menu.EnableMenuItem(1, MF_GRAYED);
  // Clicking the grayed item does not close the menu, so EndMenu(0) ends the loop; otherwise Track
  // would never return.
  EXPECT_EQ(0u, Track(menu, [this](HWND m) {
    ClickAt(m, 20, 15);
    menu.EndMenu(0);
  }));
  EXPECT_TRUE(owner.commands.empty());
}

TEST_F(MenuTest, KeysPickAnItem) {
  // From no highlight, three downs reach position 2, which holds id 3.
  const UINT id = Track(menu, [](HWND m) {
    Win32DriverKey(m, WM_KEYDOWN, VK_DOWN, 0);
    Win32DriverKey(m, WM_KEYDOWN, VK_DOWN, 0);
    Win32DriverKey(m, WM_KEYDOWN, VK_DOWN, 0);
    Win32DriverKey(m, WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(3u, id);
  ASSERT_EQ(1u, owner.commands.size());
}

TEST_F(MenuTest, ExtendedMenuItemsTakeIconsAndReturnTheCommand) {
  SMenuEx ex;
  ASSERT_TRUE(ex.LoadMenu(L"SMENU:menu_ex"));
  EXPECT_EQ(2, ex.GetMenuItemCount());  // an item and a separator from the template
  EXPECT_EQ(L"图片放大", ex.GetItemInfo(0)->text);
  SMenuExItem* hide = ex.InsertMenu(static_cast<UINT>(-1), MF_BYPOSITION, 41, L"隐藏");
  ex.InsertMenu(static_cast<UINT>(-1), MF_BYPOSITION, 43, L"退出程序");
  ASSERT_NE(nullptr, hide);
  EXPECT_EQ(S_OK, hide->SetAttribute(L"icon", L"0", FALSE));
  EXPECT_EQ(0, ex.GetItemInfo(2)->icon);
  EXPECT_EQ(hide, ex.GetMenuItem(41));
  // Items: 28 + 5 (separator) + 28: the third one starts at 1 + 33.
  const UINT id = Track(ex, [](HWND m) { ClickAt(m, 30, 1 + 33 + 10); }, TPM_RETURNCMD);
  EXPECT_EQ(41u, id);
  EXPECT_TRUE(owner.commands.empty());  // returned, not sent
}

}  // namespace
