// Notification icons under GTK on a private Xvfb display: added and removed
// through the window layer as status icons. Xvfb runs no tray manager, so the
// icons are never embedded and cannot be clicked here; what can be seen is
// the status icon's existence and visibility. Skipped without Xvfb.
#include <gtest/gtest.h>

#include "../support/gtk_suite_display.h"
#include "../support/test_window_class.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/win32_testing.h"
#include "win32/windows.h"

namespace {

class TrayGtkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_ = test_x11::StartGtkDriverOnSharedDisplay(/*needsXdotool=*/false);
  }
  static void TearDownTestSuite() { Win32UseDriver(nullptr); }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
  }
  static inline std::string skip_;
};

TEST_F(TrayGtkTest, IconIsAddedChangedAndRemovedAsAStatusIcon) {
  RegisterTestWindowClass(L"TrayGtkMsg", ::DefWindowProcW);
  HWND msg = ::CreateWindowExW(0, L"TrayGtkMsg", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, msg);
  std::vector<uint32_t> pixels(16 * 16, 0xFF3366CCu);
  HICON icon = Win32CreateIconFromPixels(16, 16, pixels.data());
  NOTIFYICONDATAW data{};
  data.cbSize = kNotifyIconDataSize;
  data.hWnd = msg;
  data.uID = 100;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = 0x472;
  data.hIcon = icon;
  wcscpy(data.szTip, L"放大器");
  EXPECT_EQ(0, GtkStatusIconCount());
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  DestroyIcon(icon);  // the area keeps its own copy
  EXPECT_EQ(1, GtkStatusIconCount());
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  wcscpy(data.szTip, L"第二");
  data.uFlags = NIF_TIP;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  EXPECT_EQ(L"第二", Win32GetNotifyIcons().at(0).tip);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_EQ(0, GtkStatusIconCount());
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
  // A record of the wrong size is refused.
  data.cbSize = 956;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  ::DestroyWindow(msg);
}

}  // namespace
