// The combo box's popup list on a real GTK display (Xvfb), clicked through
// the X server; skipped where Xvfb or xdotool is missing.
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/xvfb.h"
#include "controls_fixture.h"
#include "soui/SHostWnd.h"
#include "soui/controls/SComboBox.h"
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

bool XClick(int x, int y) {
  return test_x11::RunAndWait({test_x11::kXdotool, "mousemove", "--sync", std::to_string(x), std::to_string(y), "click",
                               "1"}) == 0;
}

TEST_F(ControlsFixture, ComboListOpensAndChoosesOnAGtkDisplay) {
  if (!test_x11::Installed(test_x11::kXvfb) || !test_x11::Installed(test_x11::kXdotool))
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  test_x11::PrivateXvfb xvfb;
  ASSERT_TRUE(xvfb.Start("1024x768x24")) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", xvfb.Display().c_str());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ASSERT_TRUE(Win32StartGtkDriver()) << "GTK did not open the Xvfb display";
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
  Pump();
  Win32UseDriver(nullptr);
}

}  // namespace
