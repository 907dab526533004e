/*
 * Exercises the foundation helpers for text, files and system queries, each case working in its
 * own TempDir and steering environment variables through ScopedEnv so the helpers see a chosen
 * data home, runtime folder or home. The file cases build real files, folders, symlinks and hard
 * links, then read contents back with ReadAll to confirm what each helper left on disk. The system
 * case swaps the shell launcher for a recording lambda and resets it to nullptr before checking
 * that nothing was started.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/test_support.h"

#include "foundation/ProgramFiles.h"
#include "foundation/ProgramResources.h"
#include "foundation/ProgramSystem.h"
#include "foundation/ProgramTexts.h"
#include "soui/SCompiledRes.h"
#include "win32/shell.h"
#include "win32/win32_testing.h"

namespace {

namespace fs = std::filesystem;
using SOUI::SStringW;

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string,
// because the first read already reports end of file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// StripQuotes drops a leading and a trailing quotation mark independently and leaves inner ones
// alone; it reports true only when text remains, so "\"\"" is emptied yet gives false.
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
    // Every input in the table must fit in 64 wide characters with its terminator, since wcscpy
    // does not check the size.
    wchar_t buf[64];
    std::wcscpy(buf, c.in);
    EXPECT_EQ(c.ok, StripQuotes(buf)) << c.in;
    EXPECT_STREQ(c.out, buf);
  }
  // Only A to Z and a to z change case: the dash and the non-ASCII letter pass through both calls
  // as they are.
  wchar_t mixed[] = L"aZ-ä";
  ToUpperAscii(mixed);
  EXPECT_STREQ(L"AZ-ä", mixed);
  ToLowerAscii(mixed);
  EXPECT_STREQ(L"az-ä", mixed);
}

TEST(ProgramTexts, SecondsAndPreviewSizes) {
  // A negative count gives the fixed unknown text; the second argument switches to spaced
  // separators, and 3725 s is 1 h 2 min 5 s, giving "01 : 02 : 05".
  EXPECT_EQ(L"未知", FormatSeconds(-1, false));
  EXPECT_EQ(L"00:00:59", FormatSeconds(59, false));
  EXPECT_EQ(L"01 : 02 : 05", FormatSeconds(3725, true));
  // Hours are not capped at two digits: 360000 s is 100 hours.
  EXPECT_EQ(L"100:00:00", FormatSeconds(360000, false));

  // FitPreviewSize scales into a 395 by 295 box, keeping the aspect ratio: 1000x100 is limited by
  // width, factor 0.395, giving 395x39.5; 2000x295 uses factor 0.1975, so 295 becomes 58.2625;
  // 200x100 already fits and is unchanged.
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
  // The second case lands one second before 08:00 on the new year in UTC+8, so no day carry is
  // involved.
  EXPECT_EQ(L"2024-01-01-07-59-59", FormatUtcPlus8Time(1704067199));
  // Without an argument the current time is used; the dash-separated form always has 19
  // characters.
  EXPECT_EQ(19, FormatUtcPlus8Time().GetLength());
  EXPECT_EQ(14, FormatDateText().GetLength());
  EXPECT_GT(GetTimeStampNumber(), 240101000000ULL);
}

// GetAppDir is the folder of the running binary as read from /proc/self/exe; the fonts folder sits
// directly in XDG_DATA_HOME, while logs go below its Lumivex folder.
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
  // The expected length is the data home, plus 13 for "/Lumivex/log/", plus an 18-character file
  // name that ends in ".log".
  EXPECT_EQ(static_cast<int>(t.wpath().size()) + 13 + 18, log.GetLength());
  ScopedEnv noData("XDG_DATA_HOME", nullptr);
  ScopedEnv noHome("HOME", nullptr);
  // With neither XDG_DATA_HOME nor HOME there is no base folder, so the log path is empty rather
  // than relative.
  EXPECT_TRUE(MakeLogFilePath().IsEmpty());
}

TEST(ProgramFiles, MoveFileReplaceNeverLosesTheTarget) {
  TempDir t;
  t.Write("target", "old");
  fs::create_directory(t.path() + "/unreadable-source");  // a folder cannot be copied as a file
  SStringW target = (t.wpath() + L"/target").c_str();
  // A folder as source cannot be copied: the call fails and both the target's old content and the
  // source folder stay.
  EXPECT_FALSE(MoveFileReplace((t.wpath() + L"/unreadable-source").c_str(), target));
  EXPECT_EQ("old", ReadAll(t.path() + "/target"));
  EXPECT_TRUE(fs::exists(t.path() + "/unreadable-source"));
  EXPECT_FALSE(MoveFileReplace((t.wpath() + L"/missing").c_str(), target));
  EXPECT_EQ("old", ReadAll(t.path() + "/target"));

  t.Write("source", "new");
  // On success the target holds the new data and the source name is gone.
  EXPECT_TRUE(MoveFileReplace((t.wpath() + L"/source").c_str(), target));
  EXPECT_EQ("new", ReadAll(t.path() + "/target"));
  EXPECT_FALSE(fs::exists(t.path() + "/source"));
  EXPECT_FALSE(fs::exists(t.path() + "/target.part"));  // no copy left behind
}

// The same file under another spelling, through a folder link or by a second
// hard link is already in place: nothing moves and nothing is deleted.
TEST(ProgramFiles, MoveFileReplaceOntoTheSameFileKeepsIt) {
  // Each case names one file twice, through ".", a doubled slash, "..", a directory symlink or a
  // hard link; the call must succeed and the file must keep its content.
  TempDir t;
  t.Write("a", "data");
  fs::create_directory(t.path() + "/dir");
  t.Write("dir/b", "bee");
  fs::create_directory_symlink(t.path() + "/dir", t.path() + "/dir-link");
  fs::create_hard_link(t.path() + "/dir/b", t.path() + "/b-hard");
  const std::wstring base = t.wpath();
  struct Case {
    std::wstring source, target;
    std::string file, content;
  } cases[] = {
      {base + L"/a", base + L"/a", "/a", "data"},
      {base + L"/a", base + L"/./a", "/a", "data"},
      {base + L"/a", base + L"//a", "/a", "data"},
      {base + L"/dir/../a", base + L"/a", "/a", "data"},
      {base + L"/dir/b", base + L"/dir-link/b", "/dir/b", "bee"},
      {base + L"/dir-link/b", base + L"/dir/b", "/dir/b", "bee"},
      {base + L"/dir/b", base + L"/b-hard", "/b-hard", "bee"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(MoveFileReplace(c.source.c_str(), c.target.c_str())) << fs::path(c.target).string();
    EXPECT_EQ(c.content, ReadAll(t.path() + c.file)) << fs::path(c.target).string();
  }
  // The hard-link case's source name survives too, so nothing is unlinked when both names already
  // point at one file.
  EXPECT_EQ("bee", ReadAll(t.path() + "/dir/b"));
}

// On one file system the file itself is renamed into place; to another one it
// is copied beside the target and then renamed.
TEST(ProgramFiles, MoveFileReplaceRenamesWithinAFileSystem) {
  TempDir t;
  t.Write("source", "new");
  t.Write("target", "old");
  struct stat before {};
  ASSERT_EQ(0, stat((t.path() + "/source").c_str(), &before));
  ASSERT_TRUE(MoveFileReplace((t.wpath() + L"/source").c_str(), (t.wpath() + L"/target").c_str()));
  struct stat after {};
  ASSERT_EQ(0, stat((t.path() + "/target").c_str(), &after));
  // An unchanged inode number shows the file was renamed, not copied.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ("new", ReadAll(t.path() + "/target"));
  EXPECT_FALSE(fs::exists(t.path() + "/source"));

  // Across file systems, when the machine has a second one at hand.
  struct stat shm {};
  // Runs the second half only when /dev/shm exists, lies on another device and is writable.
  if (stat("/dev/shm", &shm) != 0 || shm.st_dev == after.st_dev || access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system to move across";
  // The process id in the name keeps parallel test runs from sharing the file.
  const std::string other = "/dev/shm/lumivex-move-" + std::to_string(getpid());
  { std::ofstream(other, std::ios::binary) << "far"; }
  EXPECT_TRUE(MoveFileReplace(fs::path(other).wstring().c_str(), (t.wpath() + L"/target").c_str()));
  EXPECT_EQ("far", ReadAll(t.path() + "/target"));
  EXPECT_FALSE(fs::exists(other));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(t.path())) names.push_back(e.path().filename().string());
  // Only "target" may remain in the folder: the copy made beside it must have been renamed into
  // place.
  EXPECT_EQ((std::vector<std::string>{"target"}), names);  // no copy left beside it
  // Removes the far file in case the move left it behind.
  fs::remove(other);
}

// The size of exactly the named file: "*" and "?" are name characters, and
// case counts.
TEST(ProgramFiles, FileSizeByFindLooksUpExactlyTheName) {
  // A name with "?", "*" or "[...]" finds only a file of exactly that name; a name differing only
  // in case, a folder, or a missing file all give 0, so 0 cannot tell an empty file from a missing
  // one.
  TempDir t;
  t.Write("p1.png", "123");
  t.Write("A.PNG", "1234");
  t.Write("xa.png", "12");
  t.Write("x*.png", "1234567");
  t.Write("q[1].png", "123456");
  fs::create_directory(t.path() + "/folder.png");
  struct Case {
    const char* name;
    uint32_t size;
  } cases[] = {
      {"p?.png", 0}, {"p*", 0}, {"*", 0}, {"a.png", 0}, {"A.PNG", 4},
      {"x*.png", 7}, {"q[1].png", 6}, {"p1.png", 3}, {"folder.png", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.size, GetFileSizeByFind((t.wpath() + L"/" + fs::path(c.name).wstring()).c_str())) << c.name;
}

// CreateDirWithParent makes the folder and its direct parent: "a/b" works with only base present,
// but "x/y/z" fails because x is missing too.
TEST(ProgramFiles, CreateDirWithParent) {
  TempDir t;
  SStringW base = t.wpath().c_str();
  EXPECT_TRUE(CreateDirWithParent(base));
  EXPECT_TRUE(CreateDirWithParent(base + L"/a/b"));
  EXPECT_TRUE(fs::is_directory(t.path() + "/a/b"));
  EXPECT_FALSE(CreateDirWithParent(base + L"/x/y/z"));  // two levels missing
  t.Write("file");
  // The parent is a plain file, so the folder below it cannot be created.
  EXPECT_FALSE(CreateDirWithParent(base + L"/file/sub"));  // parent exists, folder cannot be made
}

TEST(ProgramFiles, SizesResourcesAndUniqueNames) {
  TempDir t;
  t.Write("f.bin", "12345");
  SStringW f = (t.wpath() + L"/f.bin").c_str();
  EXPECT_EQ(5u, GetFileSizeByFind(f));
  EXPECT_EQ(0u, GetFileSizeByFind((t.wpath() + L"/none").c_str()));
  EXPECT_GT(GetDiskFreeBytes(t.wpath().c_str()), 0u);
  // With true, "_qvAudio" goes before the extension; with false the first counter "(0)" is used
  // even though no other "f(n)" file exists.
  EXPECT_EQ((t.wpath() + L"/f_qvAudio.bin").c_str(), MakeUniqueAudioPath(f, true));
  EXPECT_EQ((t.wpath() + L"/f(0).bin").c_str(), MakeUniqueAudioPath(f, false));

  static const unsigned char bytes[] = {1, 2, 3};
  // Registers one compiled resource of type "RAW" whose name is the text "7".
  static const SOUI::SCompiledResource table[] = {{L"RAW", L"7", bytes, sizeof bytes}};
  SOUI::RegisterCompiledResources(table, 1);
  SStringW out = (t.wpath() + L"/res.bin").c_str();
  // The numeric id 7 finds the resource named "7"; id 8 is not registered, so extraction fails.
  EXPECT_TRUE(ExtractResourceToFile(7, L"RAW", out));
  EXPECT_EQ(std::string("\1\2\3"), ReadAll(t.path() + "/res.bin"));
  EXPECT_FALSE(ExtractResourceToFile(8, L"RAW", out));
}

TEST(ProgramSystem, InstanceRightsMonitorsAndScale) {
  TempDir t;
  ScopedEnv runtime("XDG_RUNTIME_DIR", t.path().c_str());
  // The first call creates Lumivex.exe.lock in XDG_RUNTIME_DIR and reports no other instance; a
  // second call in the same process reports one.
  EXPECT_FALSE(CheckSingleInstance());  // the first start holds the name
  EXPECT_TRUE(CheckSingleInstance());
  EXPECT_TRUE(fs::exists(t.path() + "/Lumivex.exe.lock"));

  // Administrator here means an effective user id of 0.
  EXPECT_EQ(geteuid() == 0, IsUserAdmin());
  std::vector<std::vector<std::string>> started;
  SetShellLauncher([&](const std::vector<std::string>& argv, const std::string&) {
    started.push_back(argv);
    return true;
  });
  // The recording launcher must stay empty: the relaunch never reaches the launcher and reports
  // failure.
  EXPECT_FALSE(RelaunchAsAdmin());
  // The launcher is reset before the check so the lambda, which refers to the local vector, is not
  // kept past this test.
  SetShellLauncher(nullptr);
  EXPECT_TRUE(started.empty());

  // A null window cannot be restored, so the call reports false.
  EXPECT_FALSE(RestoreAndActivateWindow(nullptr));
  RemoveTaskbarButton(nullptr);  // nothing to ask: nothing happens
  // Without a window driver the layer has one 1920x1080 monitor at 96 dpi.
  ASSERT_EQ(1, GetMonitorCount());
  std::vector<MONITORINFO> infos = GetMonitorInfos();
  EXPECT_EQ(sizeof(MONITORINFO), infos[0].cbSize);
  EXPECT_EQ(1920, infos[0].rcMonitor.right);
  // The work area is 40 pixels shorter than the 1080 monitor height.
  EXPECT_EQ(1040, infos[0].rcWork.bottom);
  EXPECT_EQ(static_cast<DWORD>(MONITORINFOF_PRIMARY), infos[0].dwFlags);
  // At 96 dpi both scale factors are exactly 1.0.
  EXPECT_DOUBLE_EQ(1.0, GetDpiScaleX());
  EXPECT_DOUBLE_EQ(1.0, GetDpiScaleY());
}

}  // namespace
