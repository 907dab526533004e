// The message box on a real GTK display (Xvfb): it opens at its laid-out size
// and its buttons, clicked through the X server, end it with their codes.
// Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <string>

#include "../support/soui_test_app.h"
#include "../support/test_support.h"
#include "../support/xvfb.h"
#include "app/SDlgTip.h"
#include "soui/SApp.h"
#include "win32/drivers.h"
#include "win32/windowing.h"

using namespace SOUI;

namespace {

SDlgTip* g_box = nullptr;
const wchar_t* g_button = nullptr;
int g_ticks = 0;
bool g_clicked = false;
RECT g_rect{0, 0, 0, 0};

// Once the box has been up a while, clicks the button through the X server.
void CALLBACK ClickWhenShown(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_box || !g_box->IsWindow() || !g_box->IsWindowVisible()) return;
  if (++g_ticks == 10) {
    g_rect = g_box->GetWindowRect();
    const RECT rc = g_box->FindChildByName(g_button)->GetWindowRect();
    const int x = g_rect.left + (rc.left + rc.right) / 2, y = g_rect.top + (rc.top + rc.bottom) / 2;
    g_clicked = test_x11::RunAndWait({test_x11::kXdotool, "mousemove", "--sync", std::to_string(x), std::to_string(y),
                                      "click", "1"}) == 0;
  }
  if (g_ticks > 300) g_box->EndDialog(-1);  // a click that never arrived
}

TEST(DlgTipGtkTest, ButtonsEndTheBoxOnAGtkDisplay) {
  if (!test_x11::ToolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  ASSERT_TRUE(test_x11::StartSharedDisplay()) << "Xvfb did not start";
  ASSERT_TRUE(Win32StartGtkDriver()) << "GTK did not open the Xvfb display";
  auto* app = new TestSouiApp(true);
  const std::pair<const wchar_t*, INT_PTR> cases[] = {{L"btn_ok", 1}, {L"btn_no", 2}, {L"btn_close", 8}};
  for (const auto& [button, code] : cases) {
    SDlgTip box(L"提示", L"是否清空整个列表？", L"", L"", L"确定", L"取消");
    g_box = &box;
    g_button = button;
    g_ticks = 0;
    g_clicked = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ClickWhenShown);
    EXPECT_EQ(box.DoModal(nullptr), code);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(g_clicked) << "xdotool could not click";
    EXPECT_EQ(g_rect.right - g_rect.left, 340);
    EXPECT_EQ(g_rect.bottom - g_rect.top, 188);
  }
  g_box = nullptr;
  delete app;
  Win32UseDriver(nullptr);
}

}  // namespace
