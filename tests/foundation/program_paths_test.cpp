/*
 * Checks where the program places its files, as derived from XDG_DATA_HOME, HOME and the binary's
 * location, along with file-name helpers, size and counter text, and UTF-8 conversion. Path cases
 * set environment variables with ScopedEnv for the length of a block and compare the helpers' wide
 * strings. One case runs lumivex.sh through bash and requires its data folder to equal GetDataDir
 * in every listed environment, which ties the script's rule to the program's. File-name cases
 * create real entries in a TempDir so the uniqueness and deletion helpers see an actual folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>

#include "../support/test_support.h"

#include "foundation/FileNames.h"
#include "foundation/ProgramPaths.h"
#include "foundation/StringConvert.h"
#include "foundation/ValueText.h"
#include "win32/files.h"

using SOUI::SStringW;

namespace {

// A temporary folder as the toolkit's string.
SStringW W(const TempDir& t) { return SStringW(t.wpath().c_str()); }

// Every data path hangs below XDG_DATA_HOME plus "/Lumivex/"; folders end in a slash, while the
// models paths do not.
TEST(ProgramPaths, LayoutBelowTheDataHome) {
  ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(L"/data/home", GetLocalAppDataDir());
  EXPECT_EQ(L"/data/home/Lumivex/", GetDataDir());
  EXPECT_EQ(L"/data/home/Lumivex/config.ini", GetConfigIniPath());
  EXPECT_EQ(L"/data/home/Lumivex/temp/", GetDataTempDir());
  EXPECT_EQ(L"/data/home/Lumivex/preview/", GetPreviewDir());
  EXPECT_EQ(L"/data/home/Lumivex/cookie/cookie.dat", GetCookieFilePath());
  EXPECT_EQ(L"/data/home/Lumivex/log/", GetLogDir());
  EXPECT_EQ(L"/data/home/Lumivex/models_rgb", GetModelsDir());
  EXPECT_EQ(L"/data/home/Lumivex/models_rgb/art", GetArtModelDir());
  EXPECT_EQ(L"/data/home/Lumivex/models_rgb/photo", GetPhotoModelDir());

  std::string deep = "/" + std::string(300, 'd');  // longer than a Windows path
  ScopedEnv longHome("XDG_DATA_HOME", deep.c_str());
  // The data folder is never cut to a path limit: 301 characters of data home plus 9 for
  // "/Lumivex/" gives 310.
  EXPECT_EQ(static_cast<int>(deep.size()) + 9, GetDataDir().GetLength());
}

TEST(ProgramPaths, WithoutDataHomeOrHomeEverythingIsEmpty) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/u");
    // Without XDG_DATA_HOME the data home falls back to HOME plus "/.local/share".
    EXPECT_EQ(L"/home/u/.local/share/Lumivex/", GetDataDir());
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  // With both variables unset, every path helper, including the downloads folder, is empty instead
  // of falling back to a relative or root-based path.
  for (const SStringW& p : {GetLocalAppDataDir(), GetDataDir(), GetConfigIniPath(), GetDataTempDir(),
                            GetPreviewDir(), GetCookieFilePath(), GetLogDir(), GetModelsDir(), GetArtModelDir(),
                            GetPhotoModelDir(), GetDownloadsDir()})
    EXPECT_TRUE(p.IsEmpty()) << p.c_str();
}

// The data folder lumivex.sh prepares for the current environment, with the
// trailing slash the program's paths have; empty when the script finds none.
std::string ScriptDataDir() {
  // LUMIVEX_SOURCE_DIR must be defined by the build so the script can be found from the test
  // binary.
  const std::string script = std::string(LUMIVEX_SOURCE_DIR) + "/lumivex.sh";
  // Sources the script in bash and calls its data_dir function; the script path arrives as $1 with
  // "bash" as $0, and stderr is discarded.
  const std::string cmd = "bash -c 'source \"$1\" && data_dir' bash '" + script + "' 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  // The returned text can never equal a real path, so a failed popen shows up as a mismatch.
  if (!pipe) return "popen failed";
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // A nonzero exit means the script found no data folder; the empty result then matches
  // GetDataDir's empty string.
  if (pclose(pipe) != 0) return std::string();
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out + "/";
}

// The run command writes config.ini where the program will read it: both pick
// the data folder by the same rule, for every environment.
TEST(ProgramPaths, RunScriptPreparesTheProgramsDataFolder) {
  // The cases cover doubled trailing slashes, a relative or empty XDG_DATA_HOME, the root folder,
  // an unset one, a relative HOME and both unset.
  struct Case {
    const char* xdg;
    const char* home;
  } cases[] = {{"/data/home", "/home/u"}, {"/data/home//", "/home/u"}, {"relative/data", "/home/u"},
               {"", "/home/u"},           {"/", "/home/u/"},           {nullptr, "/home/u"},
               {"relative/data", "relative-home"}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    // GetDataDir is converted to native bytes so it compares directly with the script's output.
    EXPECT_EQ(ScriptDataDir(), WidePathToNative(GetDataDir().c_str()))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

TEST(ProgramPaths, ExecutableAndDownloads) {
  std::wstring folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().wstring();
  // The expected name is Lumivex.exe in the binary's folder, whatever the test binary itself is
  // called.
  EXPECT_EQ(folder + L"/Lumivex.exe", GetAppExePath().c_str());
  ScopedEnv home("HOME", "/home/u");
  // A config home that does not exist keeps local settings out, leaving the default below HOME.
  ScopedEnv config("XDG_CONFIG_HOME", "/nonexistent-config");
  EXPECT_EQ(L"/home/u/Downloads", GetDownloadsDir());
}

// Sizes use steps of 1024 and two decimals and stop at GB, so 5 TiB reads 5120.00 GB; true is
// returned from 2097152 bytes up, while 2097151 also prints 2.00 MB but gives false.
TEST(ValueText, FormatFileSizeTable) {
  struct Case {
    int64_t size;
    const wchar_t* text;
    bool big;
  } cases[] = {
      {0, L"0.00 B", false},
      {1023, L"1023.00 B", false},
      {1024, L"1.00 KB", false},
      {1536, L"1.50 KB", false},
      {2097151, L"2.00 MB", false},
      {2097152, L"2.00 MB", true},
      {5LL * 1024 * 1024 * 1024 * 1024, L"5120.00 GB", true},
  };
  for (const auto& c : cases) {
    SStringW out;
    EXPECT_EQ(c.big, FormatFileSize(out, c.size)) << c.size;
    EXPECT_EQ(c.text, out);
  }
  SStringW kept = L"kept";
  // A negative size reports false and leaves the output string untouched.
  EXPECT_FALSE(FormatFileSize(kept, -1));
  EXPECT_EQ(L"kept", kept);
}

TEST(ValueText, RunningNumbers) {
  // Earlier calls may have moved the counter, so only the step of one between calls is checked.
  long first = std::wcstol(GetNextIdText(), nullptr, 10);
  EXPECT_EQ(first + 1, std::wcstol(GetNextIdText(), nullptr, 10));
  EXPECT_EQ(first + 2, std::wcstol(GetNextIdText(), nullptr, 10));
}

// The folder part keeps its trailing slash, and the extension comes only from the last dot of the
// file name; ".hidden" has an empty base name and "hidden" as extension.
TEST(FileNames, PathPieces) {
  struct Case {
    const wchar_t* path;
    const wchar_t* dir;
    const wchar_t* base;
    const wchar_t* ext;
  } cases[] = {
      {L"/x/photo.big.png", L"/x/", L"photo.big", L"png"},
      {L"/out/v1.2/readme", L"/out/v1.2/", L"readme", L""},  // the folder's dot does not count
      {L"name.jpg", L"", L"name", L"jpg"},
      {L"/x/", L"/x/", L"", L""},
      {L"/x/.hidden", L"/x/", L"", L"hidden"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.dir, GetFileDir(c.path)) << c.path;
    EXPECT_EQ(c.base, GetFileBaseName(c.path)) << c.path;
    EXPECT_EQ(c.ext, GetFileExt(c.path)) << c.path;
  }
}

// Traced order: a free name is kept; once taken, "_convert" is added; once that is taken, "(0)",
// then "(1)"; false skips the suffix and goes straight to the counter.
TEST(FileNames, MakeUniqueFilePathTable) {
  TempDir t;
  SStringW dir = W(t) + L"/";
  EXPECT_EQ(dir + L"a.jpg", MakeUniqueFilePath(dir + L"a.jpg", true));  // free: unchanged
  t.Write("a.jpg");
  EXPECT_EQ(dir + L"a_convert.jpg", MakeUniqueFilePath(dir + L"a.jpg", true));
  t.Write("a_convert.jpg");
  EXPECT_EQ(dir + L"a_convert(0).jpg", MakeUniqueFilePath(dir + L"a.jpg", true));
  t.Write("a_convert(0).jpg");
  EXPECT_EQ(dir + L"a_convert(1).jpg", MakeUniqueFilePath(dir + L"a.jpg", true));
  EXPECT_EQ(dir + L"a(0).jpg", MakeUniqueFilePath(dir + L"a.jpg", false));
  std::filesystem::create_directory(t.path() + "/b.png");  // a folder takes the name too
  EXPECT_EQ(dir + L"b_convert.png", MakeUniqueFilePath(dir + L"b.png", true));
  t.Write("noext");
  EXPECT_EQ(dir + L"noext_convert", MakeUniqueFilePath(dir + L"noext", true));
}

// A file system takes names of at most 255 bytes: the suffix and the number
// must not push a long name over it, or the name is refused when written.
TEST(FileNames, MakeUniqueFilePathKeepsLongNamesWithinTheNameLimit) {
  const struct {
    const char* what;
    std::wstring stem;  // 246 bytes: with ".png" the name is 250
  } cases[] = {
      {"single-byte", std::wstring(246, L'a')},
      {"three-byte characters", std::wstring(82, L'图')},
      {"mixed", L"b" + std::wstring(81, L'图') + L"cd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    const SStringW dir = W(t) + L"/";
    const SStringW source = dir + c.stem.c_str() + L".png";
    // The name part is 250 native bytes in each case: 246 single bytes, 82 three-byte characters,
    // or 1 + 243 + 2, plus ".png".
    ASSERT_EQ(WidePathToNative(source).size() - WidePathToNative(dir).size(), 250u);
    std::ofstream(WidePathToNative(source)) << "x";
    // Each round writes the name just chosen, so the next call must move on to the next tail.
    for (const wchar_t* tail : {L"_convert.png", L"_convert(0).png", L"_convert(1).png"}) {
      const SStringW unique = MakeUniqueFilePath(source, true);
      ASSERT_EQ(GetFileDir(unique), dir);
      const std::wstring name = unique.Mid(dir.GetLength()).c_str();
      EXPECT_LE(WidePathToNative(name.c_str()).size(), 255u) << tail;
      // Only the stem is cut, from its end, whole characters at a time.
      ASSERT_GT(name.size(), std::wcslen(tail));
      EXPECT_EQ(name.substr(name.size() - std::wcslen(tail)), tail);
      // The shortened stem must be a prefix of the original stem.
      EXPECT_EQ(c.stem.rfind(name.substr(0, name.size() - std::wcslen(tail)), 0), 0u) << tail;
      std::ofstream out(WidePathToNative(unique));
      EXPECT_TRUE(out << "x") << tail;
    }
  }
  // A free name over the limit is cut the same way before it is tried.
  TempDir t;
  const SStringW dir = W(t) + L"/";
  const SStringW tooLong = dir + std::wstring(300, L'z').c_str() + L".jpg";
  // 300 letters are cut to 251 so that, with ".jpg", the name is exactly 255 bytes.
  EXPECT_EQ(MakeUniqueFilePath(tooLong, true), dir + std::wstring(251, L'z').c_str() + L".jpg");
  // A name that fits is kept as it is.
  const SStringW fits = dir + std::wstring(251, L'y').c_str() + L".jpg";
  EXPECT_EQ(MakeUniqueFilePath(fits, true), fits);
}

TEST(FileNames, DeleteFilesInDirKeepsFoldersAndLinkTargets) {
  TempDir t, outside;
  t.Write("a.tmp");
  t.Write("b.png");
  std::filesystem::create_directory(t.path() + "/sub");
  std::ofstream(t.path() + "/sub/inner") << "x";
  outside.Write("precious");
  std::filesystem::create_directory_symlink(outside.path(), t.path() + "/link");
  // Only plain files directly inside the folder go: the subfolder and its contents stay, and a
  // symlink to a folder is neither followed nor removed.
  EXPECT_TRUE(DeleteFilesInDir(W(t) + L"/"));
  EXPECT_FALSE(std::filesystem::exists(t.path() + "/a.tmp"));
  EXPECT_FALSE(std::filesystem::exists(t.path() + "/b.png"));
  EXPECT_TRUE(std::filesystem::exists(t.path() + "/sub/inner"));
  EXPECT_TRUE(std::filesystem::exists(outside.path() + "/precious"));
  EXPECT_TRUE(std::filesystem::is_symlink(t.path() + "/link"));  // a folder entry: it stays
  // A folder that does not exist counts as nothing to delete and reports true.
  EXPECT_TRUE(DeleteFilesInDir(L"/nonexistent-folder/"));
}

TEST(FileNames, DeleteFilesInDirNeedsTheTrailingSeparator) {
  TempDir t;
  t.Write("keep.txt");
  t.Write("sibling-file");
  wchar_t old[4096];
  // The current folder is saved because the test changes it, and it is restored for the tests that
  // follow.
  ASSERT_GT(GetCurrentDirectoryW(4096, old), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(t.wpath().c_str()));
  EXPECT_TRUE(DeleteFilesInDir(L""));  // no data folder: the current folder stays
  EXPECT_TRUE(DeleteFilesInDir(W(t) + L"/sibling"));  // would list the parent
  SetCurrentDirectoryW(old);
  EXPECT_TRUE(std::filesystem::exists(t.path() + "/keep.txt"));
  EXPECT_TRUE(std::filesystem::exists(t.path() + "/sibling-file"));
}

TEST(StringConvert, WholeTextConversions) {
  // The text has three characters including an embedded null; conversion keeps its full length, 3
  // bytes for the CJK character plus the null plus "x", 5 in all.
  SStringW w(L"图\0x", 3);
  std::string u = SStringW2Utf8(w);
  EXPECT_EQ(std::string("\xe5\x9b\xbe\0x", 5), u);
  EXPECT_EQ(w, Utf82SStringW(u));
  EXPECT_EQ(5, SStringW2Utf8A(w).GetLength());
  EXPECT_EQ("abc", SStringW2OemA(L"abc"));
  // An empty string converts to an empty UTF-8 string.
  EXPECT_TRUE(SStringW2Utf8(SStringW()).empty());
}

}  // namespace
