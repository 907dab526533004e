#include <gtest/gtest.h>
#include <unistd.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/test_support.h"

#include "foundation/ProgramFiles.h"
#include "foundation/ProgramResources.h"
#include "foundation/ProgramSystem.h"
#include "foundation/ProgramTexts.h"
#include "soui/SCompiledRes.h"
#include "win32/shell.h"

namespace {

namespace fs = std::filesystem;
using SOUI::SStringW;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ProgramTexts, StripQuotesTable) {
  struct Case {
    const wchar_t* in;
    bool ok;
    const wchar_t* out;
  } cases[] = {
      {L"\"/opt/a b/x\"", true, L"/opt/a b/x"},
      {L"abc\"", true, L"abc"},  // no leading quotation mark: the first letter stays
      {L"\"a\" -x \"b\"", true, L"a\" -x \"b"},
      {L"plain", false, L"plain"},
      {L"\"\"", false, L""},
      {L"", false, L""},
  };
  for (const auto& c : cases) {
    wchar_t buf[64];
    std::wcscpy(buf, c.in);
    EXPECT_EQ(c.ok, StripQuotes(buf)) << c.in;
    EXPECT_STREQ(c.out, buf);
  }
  wchar_t mixed[] = L"aZ-ä";
  ToUpperAscii(mixed);
  EXPECT_STREQ(L"AZ-ä", mixed);
  ToLowerAscii(mixed);
  EXPECT_STREQ(L"az-ä", mixed);
}

TEST(ProgramTexts, SecondsAndPreviewSizes) {
  EXPECT_EQ(L"未知", FormatSeconds(-1, false));
  EXPECT_EQ(L"00:00:59", FormatSeconds(59, false));
  EXPECT_EQ(L"01 : 02 : 05", FormatSeconds(3725, true));
  EXPECT_EQ(L"100:00:00", FormatSeconds(360000, false));

  struct Case {
    double w, h, fw, fh;
  } cases[] = {{790, 590, 395, 295}, {1000, 100, 395, 39.5}, {200, 100, 200, 100}, {100, 1000, 29.5, 295},
               {395, 100, 395, 100}, {2000, 295, 395, 58.2625}};
  for (const auto& c : cases) {
    double w = c.w, h = c.h;
    FitPreviewSize(w, h);
    EXPECT_DOUBLE_EQ(c.fw, w) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(c.fh, h) << c.w << "x" << c.h;
  }
}

TEST(ProgramTexts, Utc8CarriesTheHourIntoTheDate) {
  // 2024-02-28 20:30:05 UTC is 2024-02-29 04:30:05 in UTC+8.
  EXPECT_EQ(L"2024-02-29-04-30-05", FormatUtcPlus8Time(1709152205));
  EXPECT_EQ(L"2024-01-01-07-59-59", FormatUtcPlus8Time(1704067199));
  EXPECT_EQ(19, FormatUtcPlus8Time().GetLength());
  EXPECT_EQ(14, FormatDateText().GetLength());
  EXPECT_GT(GetTimeStampNumber(), 240101000000ULL);
}

TEST(ProgramFiles, FoldersOfTheProgram) {
  std::wstring exeDir = fs::read_symlink("/proc/self/exe").parent_path().wstring();
  EXPECT_EQ(exeDir, GetAppDir().c_str());
  EXPECT_EQ(exeDir + L"/config.ini", GetAppConfigIniPath().c_str());
  TempDir t;
  ScopedEnv data("XDG_DATA_HOME", t.path().c_str());
  EXPECT_EQ(t.wpath() + L"/fonts", GetFontsDir().c_str());
  EXPECT_EQ(t.wpath() + L"/fonts/msyh.ttc", GetUiFontPath().c_str());
  SStringW log = MakeLogFilePath();
  EXPECT_EQ(0, log.Find((t.wpath() + L"/Lumivex/log/").c_str()));
  EXPECT_EQ(L".log", log.Right(4));
  EXPECT_EQ(static_cast<int>(t.wpath().size()) + 13 + 18, log.GetLength());
  ScopedEnv noData("XDG_DATA_HOME", nullptr);
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_TRUE(MakeLogFilePath().IsEmpty());
}

TEST(ProgramFiles, MoveFileReplaceNeverLosesTheTarget) {
  TempDir t;
  t.Write("target", "old");
  fs::create_directory(t.path() + "/unreadable-source");  // a folder cannot be copied as a file
  SStringW target = (t.wpath() + L"/target").c_str();
  EXPECT_FALSE(MoveFileReplace((t.wpath() + L"/unreadable-source").c_str(), target));
  EXPECT_EQ("old", ReadAll(t.path() + "/target"));
  EXPECT_TRUE(fs::exists(t.path() + "/unreadable-source"));
  EXPECT_FALSE(MoveFileReplace((t.wpath() + L"/missing").c_str(), target));
  EXPECT_EQ("old", ReadAll(t.path() + "/target"));

  t.Write("source", "new");
  EXPECT_TRUE(MoveFileReplace((t.wpath() + L"/source").c_str(), target));
  EXPECT_EQ("new", ReadAll(t.path() + "/target"));
  EXPECT_FALSE(fs::exists(t.path() + "/source"));
  EXPECT_FALSE(fs::exists(t.path() + "/target.part"));  // no copy left behind
}

TEST(ProgramFiles, CreateDirWithParent) {
  TempDir t;
  SStringW base = t.wpath().c_str();
  EXPECT_TRUE(CreateDirWithParent(base));
  EXPECT_TRUE(CreateDirWithParent(base + L"/a/b"));
  EXPECT_TRUE(fs::is_directory(t.path() + "/a/b"));
  EXPECT_FALSE(CreateDirWithParent(base + L"/x/y/z"));  // two levels missing
  t.Write("file");
  EXPECT_FALSE(CreateDirWithParent(base + L"/file/sub"));  // parent exists, folder cannot be made
}

TEST(ProgramFiles, SizesResourcesAndUniqueNames) {
  TempDir t;
  t.Write("f.bin", "12345");
  SStringW f = (t.wpath() + L"/f.bin").c_str();
  EXPECT_EQ(5u, GetFileSizeByFind(f));
  EXPECT_EQ(0u, GetFileSizeByFind((t.wpath() + L"/none").c_str()));
  EXPECT_GT(GetDiskFreeBytes(t.wpath().c_str()), 0u);
  EXPECT_EQ((t.wpath() + L"/f_qvAudio.bin").c_str(), MakeUniqueAudioPath(f, true));
  EXPECT_EQ((t.wpath() + L"/f(0).bin").c_str(), MakeUniqueAudioPath(f, false));

  static const unsigned char bytes[] = {1, 2, 3};
  static const SOUI::SCompiledResource table[] = {{L"RAW", L"7", bytes, sizeof bytes}};
  SOUI::RegisterCompiledResources(table, 1);
  SStringW out = (t.wpath() + L"/res.bin").c_str();
  EXPECT_TRUE(ExtractResourceToFile(7, L"RAW", out));
  EXPECT_EQ(std::string("\1\2\3"), ReadAll(t.path() + "/res.bin"));
  EXPECT_FALSE(ExtractResourceToFile(8, L"RAW", out));
}

TEST(ProgramSystem, InstanceRightsMonitorsAndScale) {
  TempDir t;
  ScopedEnv runtime("XDG_RUNTIME_DIR", t.path().c_str());
  EXPECT_FALSE(CheckSingleInstance());  // the first start holds the name
  EXPECT_TRUE(CheckSingleInstance());
  EXPECT_TRUE(fs::exists(t.path() + "/Lumivex.exe.lock"));

  EXPECT_EQ(geteuid() == 0, IsUserAdmin());
  std::vector<std::vector<std::string>> started;
  SetShellLauncher([&](const std::vector<std::string>& argv, const std::string&) {
    started.push_back(argv);
    return true;
  });
  EXPECT_FALSE(RelaunchAsAdmin());
  SetShellLauncher(nullptr);
  EXPECT_TRUE(started.empty());

  EXPECT_FALSE(RestoreAndActivateWindow(nullptr));
  RemoveTaskbarButton(nullptr);  // nothing to ask: nothing happens
  // Without a window driver the layer has one 1920x1080 monitor at 96 dpi.
  ASSERT_EQ(1, GetMonitorCount());
  std::vector<MONITORINFO> infos = GetMonitorInfos();
  EXPECT_EQ(sizeof(MONITORINFO), infos[0].cbSize);
  EXPECT_EQ(1920, infos[0].rcMonitor.right);
  EXPECT_EQ(1040, infos[0].rcWork.bottom);
  EXPECT_EQ(static_cast<DWORD>(MONITORINFOF_PRIMARY), infos[0].dwFlags);
  EXPECT_DOUBLE_EQ(1.0, GetDpiScaleX());
  EXPECT_DOUBLE_EQ(1.0, GetDpiScaleY());
}

}  // namespace
