// Start-up steps without windows: installation check, working folders,
// crash-dump module messages, single instance.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "AppTestSupport.h"
#include "app/SingleInstance.h"
#include "app/StartupSteps.h"
#include "app/TipDialog.h"
#include "app/dialogs_testing.h"
#include "vendor/AccountModule.h"
#include "win32/messages.h"
#include "win32/msgbox.h"
#include "win32/win32_testing.h"
#include "win32/windowing.h"
#include "../support/test_window_class.h"

using namespace apptest;

namespace {

TEST(InstallPageUrlTest, OnlyTheExactRootOrNothingBecomesTheProductPage) {
  const std::wstring root = L"https://www.orvalo.com";
  struct Case {
    std::wstring site, expected;
  } cases[] = {
      {L"", root + L"/zoomdeck"},
      {root, root + L"/zoomdeck"},
      {root + L"/", root + L"/"},
      {L"https://other.example.org/x", L"https://other.example.org/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallPageUrl(c.site, root), c.expected) << c.site;
}

class InstallCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AccountModule::Instance()->Reset();
    TakeTipDialogCalls();
  }
  void TearDown() override { AccountModule::Instance()->Reset(); }
  TempDataHome home;
  LaunchRecorder launcher;
};

TEST_F(InstallCheckTest, PresentConfigAsksNothing) {
  home.WriteConfig();
  EXPECT_TRUE(CheckInstallation());
  EXPECT_TRUE(TakeTipDialogCalls().empty());
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(InstallCheckTest, MissingConfigOffersTheDownloadPage) {
  SetMessageBoxScript({1});
  EXPECT_FALSE(CheckInstallation());
  auto calls = TakeTipDialogCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, L"提示");
  EXPECT_EQ(calls[0].line1, L"检测到程序不完整，请重新下载安装！");
  EXPECT_EQ(calls[0].line2, L"");
  EXPECT_EQ(calls[0].okText, L"下载软件");
  EXPECT_EQ(calls[0].cancelText, L"取消");
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].back(), "https://www.orvalo.com/zoomdeck");
}

TEST_F(InstallCheckTest, CancelOrCloseOpensNothing) {
  for (int answer : {2, 8}) {
    SetMessageBoxScript({answer});
    EXPECT_FALSE(CheckInstallation());
  }
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(InstallCheckTest, OnlyWebAddressesFromSettingsAreOpened) {
  for (const wchar_t* site : {L"/usr/bin/xterm", L"file:///etc/passwd", L"ftp://example.org/x"}) {
    AccountModule::Instance()->SetValue(L"SiteUrl", site);
    SetMessageBoxScript({1});
    EXPECT_FALSE(CheckInstallation());
  }
  EXPECT_TRUE(launcher.launches.empty());
  AccountModule::Instance()->SetValue(L"SiteUrl", L"HTTP://example.org/p");
  SetMessageBoxScript({1});
  CheckInstallation();
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].back(), "HTTP://example.org/p");
}

// Without a display nobody can answer the box: it is never taken as "下载软件",
// and it is not a system message box.
TEST_F(InstallCheckTest, WithoutADisplayTheBoxEndsAsClosed) {
  SetTipDialogUsesToolkit(false);
  SetMessageBoxScript({});  // no scripted answer: the box has to end by itself
  static int systemBoxes;
  systemBoxes = 0;
  // A system box would be answered OK here.
  const MessageBoxImpl old = SetMessageBoxImpl([](HWND, LPCWSTR, LPCWSTR, UINT) { return ++systemBoxes, IDOK; });
  EXPECT_FALSE(CheckInstallation());
  SetMessageBoxImpl(old);
  EXPECT_EQ(TakeTipDialogCalls().size(), 1u);
  EXPECT_EQ(systemBoxes, 0);
  EXPECT_TRUE(launcher.launches.empty());
  TipDialogRequest box;
  box.line1 = L"x";
  EXPECT_EQ(RunTipDialog(box), 8);
}

TEST(CleanWorkingFoldersTest, PlainFilesAndTheOldLogGoSubfoldersStay) {
  TempDataHome home;
  WriteFile(home.dataDir / "temp" / "a.png", "x");
  WriteFile(home.dataDir / "temp" / "keep" / "b.png", "x");
  WriteFile(home.dataDir / "preview" / "c.png", "x");
  WriteFile(home.dataDir / "qvError.log", "old\r\n");
  WriteFile(home.dataDir / "config.ini", "");
  CleanWorkingFolders();
  EXPECT_FALSE(fs::exists(home.dataDir / "temp" / "a.png"));
  EXPECT_TRUE(fs::exists(home.dataDir / "temp" / "keep" / "b.png"));
  EXPECT_FALSE(fs::exists(home.dataDir / "preview" / "c.png"));
  EXPECT_FALSE(fs::exists(home.dataDir / "qvError.log"));
  EXPECT_TRUE(fs::exists(home.dataDir / "config.ini"));
}

TEST(CrashModuleTest, MissingModuleIsReportedAndStartUpGoesOn) {
  // The test programs' folder holds no crash-dump module.
  SetMessageBoxScript({IDOK});
  EXPECT_FALSE(LoadCrashModule(nullptr));
  auto calls = TakeMessageBoxCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, L"无法加载DLL,faultkeeper.dll");
  EXPECT_EQ(calls[0].caption, L"提示");
}

LRESULT CALLBACK PlainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A hidden window of the main window's class and title, as a raise looks for it.
HWND CreateMainLikeWindow() {
  RegisterTestWindowClass(MAIN_WND_CLASS, &PlainWndProc);  // may already exist in this process
  return CreateWindowExW(0, MAIN_WND_CLASS, MAIN_WND_TITLE, 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

TEST(SingleInstanceTest, SecondStartIsRefusedAndRaisesTheRunningWindow) {
  TempDataHome home;
  SingleInstance first;
  ASSERT_TRUE(first.Acquire());
  SingleInstance second;
  EXPECT_FALSE(second.Acquire());
  // Not listening yet: nothing to raise, the second start just ends.
  EXPECT_FALSE(second.SignalRunningInstance());

  ASSERT_TRUE(first.Listen());
  HWND main = CreateMainLikeWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_TRUE(second.SignalRunningInstance());
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(main) != FALSE; }));
  DestroyWindow(main);
}

// A local client that connects and never speaks must not keep a later start
// from raising the window.
TEST(SingleInstanceTest, ASilentClientDoesNotBlockTheNextRaise) {
  TempDataHome home;
  SingleInstance first;
  ASSERT_TRUE(first.Acquire());
  ASSERT_TRUE(first.Listen());
  HWND main = CreateMainLikeWindow();
  ASSERT_NE(main, nullptr);

  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(first.SocketPath().size(), sizeof addr.sun_path);
  memcpy(addr.sun_path, first.SocketPath().c_str(), first.SocketPath().size());
  int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(silent, 0);
  ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  SingleInstance second;
  EXPECT_FALSE(second.Acquire());
  EXPECT_TRUE(second.SignalRunningInstance());
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(main) != FALSE; }));
  close(silent);
  DestroyWindow(main);
}

// When accepting fails (no file numbers left) the listener ends, but its
// socket's number stays taken until the instance goes: a file opened in
// between must not get that number and be shut down by the instance.
TEST(SingleInstanceTest, AFailedAcceptLeavesLaterFilesAlone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own checks need file numbers, which this test takes away";
#endif
  TempDataHome home;
  auto first = std::make_unique<SingleInstance>();
  ASSERT_TRUE(first->Acquire());
  ASSERT_TRUE(first->Listen());
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(first->SocketPath().size(), sizeof addr.sun_path);
  memcpy(addr.sun_path, first->SocketPath().c_str(), first->SocketPath().size());
  int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int pair[2];
  ASSERT_GE(client, 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  // A client that says nothing and goes: once the listener has closed it,
  // the listener runs and has served a client, so nothing of its start-up
  // meets the limit below.
  int warmUp = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(warmUp, 0);
  ASSERT_EQ(connect(warmUp, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  shutdown(warmUp, SHUT_WR);
  char none;
  EXPECT_EQ(recv(warmUp, &none, 1, 0), 0);
  close(warmUp);

  // No new file number while the limit stands at the lowest free one.
  const int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);  // its accept fails
  // A number freed by the listener would be taken here; none should come.
  int later = -1;
  for (int i = 0; i < 100 && later < 0; ++i) {
    later = fcntl(pair[0], F_DUPFD_CLOEXEC, 0);
    if (later < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
  if (later < 0) later = fcntl(pair[0], F_DUPFD_CLOEXEC, 0);
  ASSERT_GE(later, 0);

  first.reset();
  const char byte = 'x';
  EXPECT_EQ(send(later, &byte, 1, MSG_NOSIGNAL), 1) << "the file opened later was shut down";
  close(later);
  close(pair[0]);
  close(pair[1]);
  close(client);
}

TEST(SingleInstanceTest, LockIsFreeAgainOnceTheHolderIsGone) {
  TempDataHome home;
  {
    SingleInstance first;
    ASSERT_TRUE(first.Acquire());
  }
  SingleInstance again;
  EXPECT_TRUE(again.Acquire());
}

}  // namespace
