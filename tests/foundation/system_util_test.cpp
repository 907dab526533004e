/*
 * Checks the system helpers against what Linux itself reports: disk space against df, drives
 * against a mounts file, network state against route tables, autostart and shortcut entries
 * against the .desktop files they write, and shutdown against the argv handed to a replaceable
 * shell launcher. Each test that swaps in its own source file or launcher puts the default back
 * (an empty path or null) before it ends, so later tests read the real system again. The time
 * tests pin TZ to UTC and call tzset, so built times do not depend on the machine's zone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/test_support.h"

#include "foundation/SystemUtil.h"
#include "win32/errors.h"
#include "win32/shell.h"
#include "win32/volumes.h"
#include "win32/win32_testing.h"
#include "wininet/wininet.h"
#include "wininet/wininet_testing.h"

namespace {

namespace fs = std::filesystem;

// Free and total bytes of a folder's volume as df reports them (1K blocks).
bool DfOf(const std::string& folder, uint64_t& avail, uint64_t& total) {
  // -P keeps each filesystem on one line and -k counts 1024-byte blocks; tail -1 drops the header
  // row and leaves the volume's own row. The single quotes keep a folder with spaces as one shell
  // word.
  std::string cmd = "df -P -k '" + folder + "' | tail -1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char dev[512];
  unsigned long long blocks, used, av;
  // The fields are device, total blocks, used blocks and the Available column; the result is true
  // only when all four were read.
  int n = fscanf(p, "%511s %llu %llu %llu", dev, &blocks, &used, &av);
  pclose(p);
  // -k gives 1K units, so multiplying by 1024 turns both counts into bytes.
  avail = av * 1024;
  total = blocks * 1024;
  return n == 4;
}

TEST(SystemUtil, DiskSpaceOfARealFolderMatchesDf) {
  TempDir t;
  uint64_t freeBytes = 0, total = 0, dfFree = 0, dfTotal = 0;
  std::wstring error;
  // The file and its folders do not exist yet, but the call still succeeds and reports the volume
  // of the temp folder, which is what df sees for that folder.
  ASSERT_TRUE(GetDiskSpace(t.wpath() + L"/not/yet/made.bin", freeBytes, total, error)) << error;
  ASSERT_TRUE(DfOf(t.path(), dfFree, dfTotal));
  // The totals are compared in whole kilobytes because df rounds to 1K blocks.
  EXPECT_EQ(dfTotal / 1024, total / 1024);
  // Free space can move while the test runs, so a 64 MiB margin is allowed.
  EXPECT_NEAR(static_cast<double>(dfFree), static_cast<double>(freeBytes), 64.0 * 1024 * 1024);
  EXPECT_TRUE(HasEnoughDiskSpace(t.wpath(), 1));
  // One byte more than the whole volume can never fit.
  EXPECT_FALSE(HasEnoughDiskSpace(t.wpath(), total + 1));
  float ratio = 0;
  EXPECT_TRUE(GetDiskFreeRatio(ratio, t.wpath(), error));
  EXPECT_GT(ratio, 0.0f);

  // /proc is its own volume: never the current folder's.
  ASSERT_TRUE(GetDiskSpace(L"/proc", freeBytes, total, error));
  // A pseudo filesystem has no blocks: the call succeeds with a total of zero.
  EXPECT_EQ(0u, total);

  // A drive-letter path means nothing here. The call fails, the error text names the function and
  // the path, and free bytes read zero afterwards.
  EXPECT_FALSE(GetDiskSpace(L"C:", freeBytes, total, error));
  EXPECT_EQ(L"Err:GetDiskSpace,路径非法,C:", error);
  EXPECT_EQ(0u, freeBytes);
}

TEST(SystemUtil, DrivesAreTheMountsAUserSees) {
  TempDir t;
  // Only mounts a user would browse count. sysfs, proc and tmpfs are left out, the repeated root
  // line yields a single entry, and the \040 escape of the mounts format becomes a space.
  t.Write("mounts",
          "sysfs /sys sysfs rw 0 0\nproc /proc proc rw 0 0\n/dev/sda1 / ext4 rw 0 0\n"
          "tmpfs /run tmpfs rw 0 0\n/dev/sdb1 /media/u/My\\040Disk vfat rw 0 0\n/dev/sda1 / ext4 rw 0 0\n");
  // The list is read from this file instead of the system's mounts until the empty path restores
  // the default.
  Win32SetMountsFile(t.path() + "/mounts");
  wchar_t buf[64];
  // A return of 0 is success. The buffer holds zero-terminated roots, each with a trailing slash,
  // and an empty string ends the list.
  EXPECT_EQ(0u, GetLogicalDrivesText(64, buf));
  std::vector<std::wstring> roots;
  // Steps past each root and its terminator until the empty string that closes the list.
  for (const wchar_t* p = buf; *p; p += wcslen(p) + 1) roots.push_back(p);
  EXPECT_EQ((std::vector<std::wstring>{L"/", L"/media/u/My Disk/"}), roots);
  // Five characters cannot hold both roots with their terminators, so the call reports the buffer
  // as too small.
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLogicalDrivesText(5, buf));
  Win32SetMountsFile("");
}

TEST(SystemUtil, NetworkStateFromDefaultRoutes) {
  TempDir t;
  std::string header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n";
  // A destination and mask of all zeros make this a default route, and the up and gateway flags
  // make it usable, so the machine counts as connected over the LAN.
  t.Write("route-up", header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\n");
  // This is only a subnet route without the gateway flag; with no default route the state is
  // offline.
  t.Write("route-local", header + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\n");
  // An empty IPv6 table leaves the IPv4 file as the only source of routes.
  t.Write("empty6", "");
  DWORD flags = 0;
  InternetSetRouteFiles(t.path() + "/route-up", t.path() + "/empty6");
  EXPECT_TRUE(IsNetworkConnected(&flags));
  EXPECT_TRUE(flags & INTERNET_CONNECTION_LAN);
  InternetSetRouteFiles(t.path() + "/route-local", t.path() + "/empty6");
  EXPECT_FALSE(IsNetworkConnected(&flags));
  // When offline, the flags equal the offline bit exactly rather than merely containing it.
  EXPECT_EQ(static_cast<DWORD>(INTERNET_CONNECTION_OFFLINE), flags);
  InternetSetRouteFiles("", "");
}

TEST(SystemUtil, AutostartEntries) {
  TempDir t;
  // Entries go under $XDG_CONFIG_HOME/autostart, so pointing it at the temp folder leaves the
  // user's own entries untouched.
  ScopedEnv config("XDG_CONFIG_HOME", t.path().c_str());
  EXPECT_FALSE(IsAutoRunSet(L"Lumivex"));
  EXPECT_TRUE(SetAutoRun(false, L"Lumivex", L""));  // no such value: still true
  // The command reaches Exec= exactly as given, quotes and all.
  ASSERT_TRUE(SetAutoRun(true, L"Lumivex", L"\"/opt/Lumi vex/Lumivex\" /autorun"));
  EXPECT_TRUE(IsAutoRunSet(L"Lumivex"));
  std::ifstream in(t.path() + "/autostart/Lumivex.desktop");
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, body.find("Exec=\"/opt/Lumi vex/Lumivex\" /autorun\n")) << body;
  // Characters beyond 16 bits reach the entry whole.
  ASSERT_TRUE(SetAutoRun(true, L"Lumivex", L"/opt/\U0001F600/Lumivex"));
  std::ifstream again(t.path() + "/autostart/Lumivex.desktop");
  body.assign((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, body.find("Exec=/opt/\xF0\x9F\x98\x80/Lumivex\n")) << body;
  // A command longer than the value buffer still counts as set.
  ASSERT_TRUE(SetAutoRun(true, L"Lumivex", L"/opt/" + std::wstring(400, L'x') + L"/Lumivex /autorun"));
  EXPECT_TRUE(IsAutoRunSet(L"Lumivex"));
  EXPECT_TRUE(SetAutoRun(false, L"Lumivex", L""));
  EXPECT_FALSE(IsAutoRunSet(L"Lumivex"));
  // An empty name, or one that would climb out of the autostart folder, is refused.
  EXPECT_FALSE(SetAutoRun(true, L"", L"x"));
  EXPECT_FALSE(SetAutoRun(true, L"../evil", L"x"));

  // A write that cannot happen is a failure.
  fs::remove_all(t.path() + "/autostart");
  // A plain file named autostart keeps the folder from being made, so the entry cannot be written.
  t.Write("autostart", "a file in the way");
  EXPECT_FALSE(SetAutoRun(true, L"Lumivex", L"/opt/Lumivex/Lumivex"));
}

TEST(SystemUtil, ShortcutsAndShutdownGoThroughTheSystem) {
  TempDir t;
  std::wstring link = t.wpath() + L"/sub/Lumivex.desktop";
  // The folder sub does not exist yet and is made. The argument is quoted onto Exec=, the
  // description becomes Comment=, and Path= is the link's own folder.
  ASSERT_TRUE(CreateShortcut(link, L"/opt/Lumivex/Lumivex", L"/a=1", L"放大图片", L"/opt/Lumivex/icon.png", 0));
  std::ifstream in(t.path() + "/sub/Lumivex.desktop");
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, body.find("Exec=/opt/Lumivex/Lumivex \"/a=1\"\n")) << body;
  EXPECT_NE(std::string::npos, body.find("Comment=放大图片\n"));
  EXPECT_NE(std::string::npos, body.find("Path=" + t.path() + "/sub\n"));

  std::vector<std::vector<std::string>> started;
  // The launcher stands in for starting processes: it records each argv and reports success, so
  // nothing really shuts down.
  SetShellLauncher([&](const std::vector<std::string>& argv, const std::string&) {
    started.push_back(argv);
    return true;
  });
  // Mode 3 is not one the call knows, so nothing is launched. Mode 1 powers off and mode 2
  // reboots; true adds --check-inhibitors=no.
  EXPECT_FALSE(ShutdownSystem(3, false));
  EXPECT_TRUE(ShutdownSystem(1, false));
  EXPECT_TRUE(ShutdownSystem(2, true));
  SetShellLauncher(nullptr);
  ASSERT_EQ(2u, started.size());
  EXPECT_EQ((std::vector<std::string>{"systemctl", "poweroff"}), started[0]);
  EXPECT_EQ((std::vector<std::string>{"systemctl", "reboot", "--check-inhibitors=no"}), started[1]);
  // With no privilege step here the call simply succeeds, and the process is not reported as
  // running under WOW64.
  EXPECT_TRUE(EnableShutdownPrivilege());
  EXPECT_FALSE(IsWow64());
}

TEST(SystemUtil, TimeAndDurationTexts) {
  // Hours do not wrap at 24: 25 h + 1 min + 1 s + 1 ms reads 25-01-01.001.
  EXPECT_EQ(L"25-01-01.001", FormatDurationMs(25 * 3600000 + 60000 + 1000 + 1));
  EXPECT_EQ(L"00-00-00.000", FormatDurationMs(0));
  EXPECT_EQ(L"00-00-01.500", FormatDurationBetween(1000, 2500));
  // The order of the two times does not matter: 2500 to 1000 still gives 1.5 s.
  EXPECT_EQ("00-00-01.500", FormatDurationBetweenA(2500, 1000));
  ScopedEnv tz("TZ", "UTC");
  tzset();
  // A month of 0 yields the same value as January.
  EXPECT_EQ(MakeTimeValue(2024, 0, 5, 1, 2, 3), MakeTimeValue(2024, 1, 5, 1, 2, 3));
  EXPECT_EQ(L"2024-03-05#01-02-03", FormatTimeValue(MakeTimeValue(2024, 3, 5, 1, 2, 3)));
  // The text is 17 characters long with # at index 8.
  EXPECT_EQ(17u, GetDateTime().size());
  EXPECT_EQ(L'#', GetDateTime()[8]);
  EXPECT_EQ(21u, GetTimeStampMs().size());
  int64_t now = 0;
  EXPECT_TRUE(GetLocalTimeValue(now, false));
  EXPECT_GT(now, MakeTimeValue(2024, 1, 1, 0, 0, 0));
}

TEST(SystemUtil, RandomValues) {
  EXPECT_EQ(L"", GetRandomText(0));
  std::wstring text = GetRandomText(500);
  ASSERT_EQ(500u, text.size());
  // Every character must be an ASCII letter or digit.
  for (wchar_t c : text) EXPECT_TRUE(iswalnum(c) && c < 128) << static_cast<int>(c);
  // Every value stays below the bound of 7; the flag is true only on the first call.
  for (int i = 0; i < 100; ++i) EXPECT_LT(GetRandomNumber(7, i == 0), 7u);
}

}  // namespace
