/*
 * Tests ShellExecuteW with a launcher hook that records each argv and folder instead of starting
 * anything. Web addresses open through xdg-open, with the scheme matched in any case, and every
 * other scheme is refused. Files go to xdg-open whatever their run bit. Only programs in the
 * program folder run directly, with their parameters split by Windows rules and no shell involved.
 * A result above 32 means success, as on Windows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "../support/test_support.h"
#include "win32/modules.h"
#include "win32/shell.h"
#include "win32/win32_testing.h"

namespace {

// One recorded launch: the argument vector and working folder that reached the launcher.
struct Launch {
  std::vector<std::string> argv;
  std::string dir;
};

class ShellTest : public ::testing::Test {
 protected:
  // The hook returns true, so each accepted request counts as launched. TearDown clears the hook
  // so that no later call records into a destroyed fixture.
  void SetUp() override {
    SetShellLauncher([this](const std::vector<std::string>& argv, const std::string& dir) {
      launches.push_back({argv, dir});
      return true;
    });
  }
  void TearDown() override { SetShellLauncher(nullptr); }
  // Casts the HINSTANCE result to an integer so it can be compared with 32 and the SE_ERR codes.
  // The 1 is the show command.
  static INT_PTR Run(const wchar_t* op, const std::wstring& file, const wchar_t* params = nullptr,
                     const wchar_t* dir = nullptr) {
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, op, file.c_str(), params, dir, 1));
  }
  std::vector<Launch> launches;
};

TEST_F(ShellTest, WebAddressesOpenOtherSchemesAreRefused) {
  // The URL reaches xdg-open as one argument, space included.
  EXPECT_GT(Run(L"open", L"https://example.org/a?b=c d"), 32);
  EXPECT_GT(Run(nullptr, L"HTTP://example.org"), 32);
  ASSERT_EQ(2u, launches.size());
  EXPECT_EQ((std::vector<std::string>{"xdg-open", "https://example.org/a?b=c d"}), launches[0].argv);

  // Each refused scheme leaves the launch count at 2.
  for (const wchar_t* url : {L"file:///etc/passwd", L"javascript:alert(1)", L"smb://host/share", L"mailto:a@b"})
    EXPECT_LE(Run(L"open", url), 32) << url;
  EXPECT_EQ(2u, launches.size());
}

TEST_F(ShellTest, FilesGoToXdgOpenOnlyOurOwnProgramsRun) {
  TempDir t;
  t.Write("pic.png");
  // On a FAT or NTFS mount every file has its run bit set.
  std::string picture = t.Write("photo.jpg", "#!/bin/sh\ntouch /tmp/ran\n");
  std::string tool = t.Write("tool.sh", "#!/bin/sh\n");
  // Both files get their run bit, yet the expected argv sends them to xdg-open, so the bit alone
  // never makes a file run.
  chmod(picture.c_str(), 0755);
  chmod(tool.c_str(), 0755);
  // This test program lies in the program folder.
  const std::string own = ProgramFolder() + "/" + std::filesystem::read_symlink("/proc/self/exe").filename().string();

  // A folder path opens with xdg-open. A relative name resolves against the dir argument, which
  // also becomes the launch folder.
  EXPECT_GT(Run(L"explore", t.wpath() + L"/"), 32);
  EXPECT_GT(Run(L"open", L"pic.png", nullptr, t.wpath().c_str()), 32);
  EXPECT_GT(Run(L"open", t.wpath() + L"/photo.jpg", L"-x"), 32);
  EXPECT_GT(Run(nullptr, L"tool.sh", nullptr, t.wpath().c_str()), 32);
  // The parameters split by Windows quoting: quotes join "12 3", and a backslash-quote becomes a
  // literal quote. ";", "rm" and "~" stay plain arguments.
  EXPECT_GT(Run(L"open", std::filesystem::path(own).wstring(), L"/ppid=\"12 3\" -x \"a \\\"q\\\"\"; rm -rf ~"), 32);
  ASSERT_EQ(5u, launches.size());
  EXPECT_EQ((std::vector<std::string>{"xdg-open", t.path() + "/"}), launches[0].argv);
  EXPECT_EQ((std::vector<std::string>{"xdg-open", t.path() + "/pic.png"}), launches[1].argv);
  EXPECT_EQ(t.path(), launches[1].dir);
  EXPECT_EQ((std::vector<std::string>{"xdg-open", picture}), launches[2].argv);
  EXPECT_EQ((std::vector<std::string>{"xdg-open", tool}), launches[3].argv);
  // Parameters become arguments; shell syntax stays plain text.
  EXPECT_EQ((std::vector<std::string>{own, "/ppid=12 3", "-x", "a \"q\";", "rm", "-rf", "~"}), launches[4].argv);

  // A missing file returns 2, the Windows file-not-found code. runas on a program gives
  // SE_ERR_NOASSOC. Neither call launches anything.
  EXPECT_EQ(2, Run(L"open", t.wpath() + L"/missing.png"));
  EXPECT_EQ(SE_ERR_NOASSOC, Run(L"runas", std::filesystem::path(own).wstring()));
  EXPECT_EQ(5u, launches.size());
}

TEST_F(ShellTest, AProgramNamedWithExeIsOurFileWithoutTheExtension) {
  const std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe");
  // The program's own file name with .EXE added, looked up in the program folder, launches the
  // file without the extension.
  const std::wstring windowsName = own.filename().wstring() + L".EXE";
  EXPECT_GT(Run(L"open", windowsName, L"/a=\"1\"", std::filesystem::path(ProgramFolder()).wstring().c_str()), 32);
  ASSERT_EQ(1u, launches.size());
  EXPECT_EQ((std::vector<std::string>{own.string(), "/a=1"}), launches[0].argv);
  // An .exe name with no file in the program folder gives SE_ERR_FNF and launches nothing.
  EXPECT_EQ(SE_ERR_FNF, Run(L"open", L"NoSuchProgram.exe", nullptr, std::filesystem::path(ProgramFolder()).wstring().c_str()));
  EXPECT_EQ(1u, launches.size());
}

TEST_F(ShellTest, RelativeNameResolvesAgainstALongCurrentFolder) {
  TempDir t;
  std::string deep = t.path();
  for (int i = 0; i < 6; ++i) {  // longer than four Windows paths
    // Six 200-character parts make the folder over 1200 characters long. Resolving the relative
    // name must cope with a path far beyond MAX_PATH.
    deep += "/" + std::string(200, static_cast<char>('a' + i));
    ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
  }
  std::ofstream(deep + "/pic.png") << "x";
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(deep);
  INT_PTR result = Run(L"open", L"pic.png");
  // The folder is restored before any assertion, so a failure does not leave later tests in the
  // deep folder.
  std::filesystem::current_path(old);
  EXPECT_GT(result, 32);
  ASSERT_EQ(1u, launches.size());
  EXPECT_EQ((std::vector<std::string>{"xdg-open", deep + "/pic.png"}), launches[0].argv);
}

// 2n backslashes before a quote give n backslashes, and the quote toggles quoting. 2n+1 give n
// backslashes and a literal quote. Backslashes elsewhere stay, and a doubled quote inside quotes
// is one quote.
TEST(ShellSplit, WindowsCommandLineRules) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> parts;
  } cases[] = {
      {L"", {}},
      {L"  a  b ", {L"a", L"b"}},
      {L"\"a b\" c", {L"a b", L"c"}},
      {L"a\\\\\"b c\"", {L"a\\b c"}},
      {L"a\\\"b", {L"a\"b"}},
      {L"a\\b", {L"a\\b"}},
      {L"\"\"", {L""}},
      {L"\"say \"\"hi\"\"\"", {L"say \"hi\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.parts, SplitCommandLine(c.text)) << c.text;
}

}  // namespace
