// The message box on a real GTK display (Xvfb): it opens at its laid-out size
// and its buttons, clicked through the X server, end it with their codes; a
// line too long for the screen wraps and leaves the button on the screen.
// Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "../support/gtk_suite_display.h"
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
std::function<void(SDlgTip&)> g_look;
int g_ticks = 0;
bool g_clicked = false;
RECT g_rect{0, 0, 0, 0};

// Once the box has been up a while, looks at it and clicks the button through
// the X server.
void CALLBACK ClickWhenShown(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_box || !g_box->IsWindow() || !g_box->IsWindowVisible()) return;
  if (++g_ticks == 10) {
    g_rect = g_box->GetWindowRect();
    if (g_look) g_look(*g_box);
    const RECT rc = g_box->FindChildByName(g_button)->GetWindowRect();
    const int x = g_rect.left + (rc.left + rc.right) / 2, y = g_rect.top + (rc.top + rc.bottom) / 2;
    g_clicked = test_x11::RunAndWait({test_x11::kXdotool, "mousemove", "--sync", std::to_string(x), std::to_string(y),
                                      "click", "1"}) == 0;
  }
  if (g_ticks > 300) g_box->EndDialog(-1);  // a click that never arrived
}

// Runs the box modally until the button, clicked through the X server, ends it.
INT_PTR ClickThrough(SDlgTip& box, const wchar_t* button, std::function<void(SDlgTip&)> look = nullptr) {
  g_box = &box;
  g_button = button;
  g_look = std::move(look);
  g_ticks = 0;
  g_clicked = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ClickWhenShown);
  const INT_PTR code = box.DoModal(nullptr);
  ::KillTimer(nullptr, timer);
  g_box = nullptr;
  g_look = nullptr;
  return code;
}

// GTK on the shared private display, and the toolkit's application over it,
// for one test.
struct GtkSession {
  bool Start() {
    failed = test_x11::StartGtkDriverOnSharedDisplay(/*needsXdotool=*/true);
    if (!failed.empty()) return false;
    app.emplace(true);
    return true;
  }
  ~GtkSession() {
    app.reset();
    Win32UseDriver(nullptr);
  }
  std::optional<TestSouiApp> app;
  std::string failed;
};

TEST(DlgTipGtkTest, ButtonsEndTheBoxOnAGtkDisplay) {
  if (!test_x11::ToolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  GtkSession gtk;
  ASSERT_TRUE(gtk.Start()) << gtk.failed;
  const std::pair<const wchar_t*, INT_PTR> cases[] = {{L"btn_ok", 1}, {L"btn_no", 2}, {L"btn_close", 8}};
  for (const auto& [button, code] : cases) {
    SDlgTip box(L"提示", L"是否清空整个列表？", L"", L"", L"确定", L"取消");
    EXPECT_EQ(ClickThrough(box, button), code);
    EXPECT_TRUE(g_clicked) << "xdotool could not click";
    EXPECT_EQ(g_rect.right - g_rect.left, 340);
    EXPECT_EQ(g_rect.bottom - g_rect.top, 188);
  }
}

// One line of 300 characters in an OK-only box: the box stays on the work
// area, the line wraps, and its only button is there to click.
TEST(DlgTipGtkTest, ALongLineWrapsAndItsButtonStaysOnTheScreen) {
  if (!test_x11::ToolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  GtkSession gtk;
  ASSERT_TRUE(gtk.Start()) << gtk.failed;
  std::wstring text;
  while (text.size() < 300) text += L"图片处理失败，请检查输出目录是否存在并且可以写入。";
  text.resize(300);
  SDlgTip box(L"提示", text.c_str(), L"", L"", L"确定", L"");
  RECT work{0, 0, 0, 0}, line{0, 0, 0, 0};
  SIZE oneRow{0, 0}, whole{0, 0};
  EXPECT_EQ(ClickThrough(box, L"btn_ok",
                         [&](SDlgTip& d) {
                           MONITORINFO mi{sizeof mi, {}, {}, 0};
                           ::GetMonitorInfoW(::MonitorFromWindow(d.m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
                           work = mi.rcWork;
                           SWindow* w = d.FindChildByName(L"wnd_tip")->GetChild(0);
                           line = w->GetWindowRect();
                           oneRow = w->GetDesiredSize(-1, -1);
                           whole = w->GetDesiredSize(line.right - line.left, -1);
                         }),
            1);
  EXPECT_TRUE(g_clicked) << "xdotool could not click";
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_GE(g_rect.left, work.left);
  EXPECT_GE(g_rect.top, work.top);
  EXPECT_LE(g_rect.right, work.right);
  EXPECT_LE(g_rect.bottom, work.bottom);
  // Wrapped in more rows than one, all of them shown.
  EXPECT_GT(line.bottom - line.top, oneRow.cy);
  EXPECT_EQ(line.bottom - line.top, whole.cy);
}

}  // namespace
