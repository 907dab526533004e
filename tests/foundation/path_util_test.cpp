#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/test_support.h"

#include "foundation/PathUtil.h"

namespace {

namespace fs = std::filesystem;

struct CurrentDir {
  explicit CurrentDir(const std::string& to) : old(fs::current_path()) { fs::current_path(to); }
  ~CurrentDir() { fs::current_path(old); }
  fs::path old;
};

TEST(PathUtil, SeparatorsAndComparisonForms) {
  std::wstring p = L"//server/share\\a";
  EXPECT_TRUE(PathNormalize(p));
  EXPECT_EQ(L"//server/share\\a", p);  // a backslash is part of a name
  p = L"/a/b/";
  EXPECT_EQ(L"/a/b", PathRemoveTrailingSlash(p));
  PathAddTrailingSeparator(p);
  EXPECT_EQ(L"/a/b/", p);
  std::wstring empty;
  PathAddTrailingSlash(empty);
  EXPECT_EQ(L"", empty);
  std::wstring cmp = L"/Work/PICS/";
  PathToCompareForm(cmp);
  EXPECT_EQ(L"/work/pics", cmp);
  EXPECT_TRUE(PathIsSame(L"/Tmp/Ä", L"/tmp/ä"));
  EXPECT_FALSE(PathIsSame(L"", L""));
}

TEST(PathUtil, PiecesTable) {
  TempDir t;
  fs::create_directories(t.path() + "/a/b");
  std::wstring root = t.wpath();
  struct Case {
    std::wstring path, drive, folder, name, ext, last;
  } cases[] = {
      {L"/work/pics/a.png", L"/", L"work/pics/", L"a", L".png", L"pics"},
      {L"/work/pics/../图片/照片.jpeg", L"/", L"work/图片/", L"照片", L".jpeg", L"图片"},
      {root + L"/a/b", L"/", root.substr(1) + L"/a/b/", L"", L"", L"b"},  // an existing folder
      {L"/a.tar.gz", L"/", L"", L"a.tar", L".gz", L""},
  };
  for (const auto& c : cases) {
    std::wstring d, f, n, e, l, df;
    ASSERT_TRUE(PathSplit(c.path, d, f, n, e, l, df));
    EXPECT_EQ(c.drive, d);
    EXPECT_EQ(c.folder, f);
    EXPECT_EQ(c.name, n);
    EXPECT_EQ(c.ext, e);
    EXPECT_EQ(c.last, l);
    EXPECT_EQ(d + f, df);
  }
  std::wstring d, f, n, e, l, df;
  EXPECT_FALSE(PathSplit(L"", d, f, n, e, l, df));

  EXPECT_EQ(L"a.png", PathGetFileName(L"/work/pics/a.png"));
  EXPECT_EQ(L".png", PathGetExtension(L"/work/pics/a.png"));
  EXPECT_EQ(L"", PathGetExtension(L"/work/pics.d/a"));
  EXPECT_EQ(L"/work/pics/a.bmp", PathChangeExtension(L"/work/pics/a.png", L".bmp"));
  EXPECT_EQ(root + L"/a", PathGetFolder(root + L"/a"));
  EXPECT_EQ(L"/x/y/", PathGetFolder(L"/x/y/b.txt"));
  EXPECT_EQ(L"/", PathGetFolder(L"/"));
  EXPECT_EQ(L"/x", GetParentFolder(L"/x/y"));
  EXPECT_EQ(L"/", GetParentFolder(L"/x"));
  EXPECT_EQ(L"/", GetParentFolder(L"/"));

  std::wstring parent, last;
  EXPECT_TRUE(PathGetParentWithSep(L"a/b\\c", parent));
  EXPECT_EQ(L"a/", parent);
  EXPECT_TRUE(PathGetLastComponent(L"a/b\\c/", last));
  EXPECT_EQ(L"b\\c", last);
  EXPECT_FALSE(PathGetLastComponent(L"/", last));
  EXPECT_FALSE(PathGetParentWithSep(L"a", parent));
}

TEST(PathUtil, PathAppendNameWithNonAsciiNames) {
  struct Case {
    int op;
    const wchar_t* path;
    const wchar_t* result;
  } cases[] = {
      {0, L"/out/a.png", L"/out/_xa.png"},
      {1, L"/out/a.png", L"/out/a_x.png"},
      {2, L"/out/a.png", L"/out/_xa_x.png"},
      {1, L"/out/dir//", L"/out/dir_x"},
      {1, L"/输出/图片.png", L"/输出/图片_x.png"},
  };
  for (const auto& c : cases) {
    std::wstring out;
    EXPECT_TRUE(PathAppendName(c.op, L"_x", c.path, out)) << out;
    EXPECT_EQ(c.result, out);
  }
  std::wstring out;
  EXPECT_FALSE(PathAppendName(3, L"_x", L"/out/a.png", out));
  EXPECT_EQ(L"PathAppendName->未知路径操作类型,3", out);

  TempDir t;
  CurrentDir cd(t.path());
  ASSERT_TRUE(PathAppendName(0, L"新", L"名.txt", out));
  EXPECT_EQ(fs::path(t.path()).generic_wstring() + L"/新名.txt", out);
}

TEST(PathUtil, WellKnownFoldersNeverOverflow) {
  std::wstring full;
  EXPECT_FALSE(PathGetFull(L"", full));
  ASSERT_TRUE(PathGetFull(L"/a/./b/../c", full));
  EXPECT_EQ(L"/a/c", full);
  std::wstring tooLong = L"/" + std::wstring(300, L'x');
  EXPECT_FALSE(PathGetFull(tooLong, full));
  EXPECT_EQ(L"/a/c", full);

  std::wstring exe, dir;
  ASSERT_TRUE(PathGetModuleFile(exe));
  EXPECT_EQ(fs::read_symlink("/proc/self/exe").wstring(), exe);
  ASSERT_TRUE(PathGetModuleDir(dir));
  EXPECT_EQ(fs::read_symlink("/proc/self/exe").parent_path().wstring() + L"/", dir);
  std::wstring sys;
  ASSERT_TRUE(PathGetSystemDir(sys));
  EXPECT_EQ(L"/usr/bin/", sys);

  // A current folder of 259 characters fills the buffer: no room for the separator.
  TempDir t;
  std::string deep = t.path() + "/";
  deep += std::string(259 - deep.size(), 'd');
  ASSERT_TRUE(fs::create_directory(deep));
  {
    CurrentDir cd(deep);
    std::wstring cur = L"kept";
    EXPECT_FALSE(PathGetCurrentDir(cur));
    EXPECT_EQ(L"kept", cur);
  }
  CurrentDir cd(t.path());
  std::wstring cur;
  ASSERT_TRUE(PathGetCurrentDir(cur));
  EXPECT_EQ(t.wpath() + L"/", cur);

  ScopedEnv tmp("TMPDIR", t.path().c_str());
  EXPECT_EQ(t.wpath() + L"/", PathGetTempDir());
  ScopedEnv data("XDG_DATA_HOME", t.path().c_str());
  EXPECT_EQ(t.wpath() + L"/", PathGetLocalAppDataDir());
}

TEST(PathUtil, TestsAndSizes) {
  TempDir t;
  std::string file = t.Write("f.bin", "12345");
  std::wstring wfile = t.wpath() + L"/f.bin";
  EXPECT_TRUE(PathIsExist(wfile));
  EXPECT_TRUE(PathIsPlainFile(wfile));
  EXPECT_FALSE(PathIsPlainFile(t.wpath()));
  EXPECT_TRUE(PathIsDirectory(t.wpath()));
  EXPECT_FALSE(PathIsReadOnly(wfile));
  chmod(file.c_str(), 0444);
  EXPECT_TRUE(PathIsReadOnly(wfile));
  chmod(file.c_str(), 0644);
  EXPECT_EQ(5, GetFileSizeByPath(wfile));
  EXPECT_EQ(-1, GetFileSizeByPath(L""));
  EXPECT_EQ(-1, GetFileSizeByPath(t.wpath() + L"/none"));
  EXPECT_TRUE(PathCanOpenExclusive(wfile));
  EXPECT_FALSE(PathCanOpenExclusive(t.wpath() + L"/none"));
}

TEST(PathUtil, CreatingFolders) {
  TempDir t;
  std::wstring base = t.wpath();
  EXPECT_TRUE(CreateDirectoryRecursive(base + L"/r/s/t"));
  EXPECT_TRUE(PathIsDirectory(base + L"/r/s/t"));
  EXPECT_EQ(0, CreateDirectoryTree(base + L"/树/枝//"));
  EXPECT_TRUE(PathIsDirectory(base + L"/树/枝"));
  EXPECT_EQ(0, CreateDirectoryTree(base + L"/树/枝"));
  t.Write("file", "x");
  EXPECT_EQ(-1, CreateDirectoryTree(base + L"/file/sub"));
  EXPECT_EQ(0, CreateFileFolder(base + L"/new/sub/file.txt"));
  EXPECT_TRUE(PathIsDirectory(base + L"/new/sub"));
  EXPECT_FALSE(PathIsExist(base + L"/new/sub/file.txt"));
  EXPECT_EQ(0, CreateFileFolder(base + L"/new2/sub/"));
  EXPECT_TRUE(PathIsDirectory(base + L"/new2/sub"));
  EXPECT_EQ(0, CreateDirectoryShell(base + L"/new2/sub"));
  EXPECT_EQ(-1, CreateDirectoryShell(base + L"/file/x"));
}

TEST(PathUtil, EmptyingNeverFollowsFolderLinks) {
  TempDir t, outside;
  outside.Write("keep.txt");
  fs::create_directories(t.path() + "/d/sub/deeper");
  t.Write("d/a.txt");
  t.Write("d/sub/b.txt");
  fs::create_directory_symlink(outside.path(), t.path() + "/d/link");
  std::wstring d = t.wpath() + L"/d";
  EXPECT_FALSE(EmptyDirectory(L"", true));

  ASSERT_TRUE(EmptyDirectory(d, false));
  EXPECT_TRUE(fs::exists(outside.path() + "/keep.txt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(t.path() + "/d/link")));
  EXPECT_FALSE(fs::exists(t.path() + "/d/a.txt"));
  EXPECT_TRUE(fs::is_directory(t.path() + "/d/sub/deeper"));  // the empty tree stays
  EXPECT_FALSE(DeleteDirectory(d, false));
  EXPECT_TRUE(DeleteDirectory(d, true));
  EXPECT_FALSE(fs::exists(t.path() + "/d"));
}

TEST(PathUtil, ReadingAndWritingFiles) {
  TempDir t;
  std::wstring path = t.wpath() + L"/数据.bin";
  EXPECT_FALSE(WriteDataToFile("x", 0, path));
  EXPECT_FALSE(WriteDataToFile(nullptr, 1, path));
  ASSERT_TRUE(WriteDataToFile("\xff\xfe" "A\0\x3d\xd8\x00\xde" "B\0", 10, path));
  std::wstring text;
  ASSERT_TRUE(ReadUnicodeFile(text, path));
  EXPECT_EQ(std::wstring(L"\xFEFF" L"A\U0001F600B"), text);  // the byte-order mark stays

  // "中文" in GBK, and the process locale is left alone.
  std::string before = setlocale(LC_ALL, nullptr);
  std::string gbk = "\xd6\xd0\xce\xc4\nab";
  std::wstring gpath = t.wpath() + L"/gbk.txt";
  ASSERT_TRUE(WriteDataToFile(gbk.data(), gbk.size(), gpath));
  ASSERT_TRUE(ReadTextFile(text, gpath));
  EXPECT_EQ(L"中文\nab", text);
  EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
  EXPECT_FALSE(ReadTextFile(text, L""));
  EXPECT_TRUE(text.empty());

  char16_t buf[16];
  std::memset(buf, 0x55, sizeof buf);
  ASSERT_TRUE(ReadTextFileToBuffer(buf, gpath, sizeof buf));
  EXPECT_EQ(u'中', buf[0]);
  EXPECT_EQ(u'b', buf[4]);
  EXPECT_EQ(0x5555, buf[5]);  // no terminator written
  // Seven bytes of file are five characters, ten bytes of text: a capacity of
  // eight holds the file but not the text.
  std::memset(buf, 0x55, sizeof buf);
  EXPECT_FALSE(ReadTextFileToBuffer(buf, gpath, 8));
  EXPECT_EQ(0x5555, buf[0]);
  EXPECT_FALSE(ReadTextFileToBuffer(buf, gpath, 7));
}

TEST(PathUtil, CopyMoveAndDelete) {
  TempDir t;
  std::wstring a = t.wpath() + L"/a.txt", b = t.wpath() + L"/b.txt";
  t.Write("a.txt", "A");
  t.Write("b.txt", "B");
  ASSERT_TRUE(FileCopy(a, b, true));
  EXPECT_TRUE(fs::exists(t.path() + "/b (2).txt"));
  ASSERT_TRUE(FileMove(a, b, true));
  EXPECT_FALSE(fs::exists(t.path() + "/a.txt"));
  EXPECT_TRUE(fs::exists(t.path() + "/b (3).txt"));
  std::ifstream in(t.path() + "/b.txt");
  EXPECT_EQ('B', in.get());
  ASSERT_TRUE(FileMove(b, t.wpath() + L"/c.txt", false));
  EXPECT_TRUE(FileDelete(t.wpath() + L"/c.txt"));
  EXPECT_FALSE(FileDelete(t.wpath() + L"/c.txt"));
  fs::create_directories(t.path() + "/dir/sub");
  ASSERT_TRUE(FileCopy(t.wpath() + L"/dir", t.wpath() + L"/dir2", false));
  EXPECT_TRUE(fs::is_directory(t.path() + "/dir2/sub"));
  EXPECT_TRUE(FileDelete(t.wpath() + L"/dir2"));
}

}  // namespace
