#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace {

std::map<std::wstring, DWORD> List(const std::wstring& pattern) {
  std::map<std::wstring, DWORD> out;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(pattern.c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return out;
  do out[d.cFileName] = d.dwFileAttributes;
  while (FindNextFileW(h, &d));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
  FindClose(h);
  return out;
}

TEST(Files, FindListsEntriesWithoutFollowingFolderLinks) {
  TempDir t;
  t.Write("a.png", "12345");
  t.Write("b.jpg");
  t.Write("图片.png");
  mkdir((t.path() + "/sub").c_str(), 0755);
  symlink((t.path() + "/sub").c_str(), (t.path() + "/link").c_str());

  auto all = List(t.wpath() + L"/*");
  EXPECT_EQ(7u, all.size());  // . .. a.png b.jpg 图片.png sub link
  EXPECT_TRUE(all[L"."] & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(all[L"sub"] & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(all[L"link"] & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(all[L"link"] & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), all[L"a.png"]);

  auto pngs = List(t.wpath() + L"/*.png");
  EXPECT_EQ(2u, pngs.size());
  EXPECT_TRUE(pngs.count(L"图片.png"));
  EXPECT_EQ(1u, List(t.wpath() + L"/?.jpg").size());
  EXPECT_EQ(2u, List(t.wpath() + L"/*.PNG").size());  // case does not matter, as on Windows
  EXPECT_EQ(7u, List(t.wpath() + L"/*.*").size());  // every name, dotted or not
  t.Write("a[1].png");
  EXPECT_EQ(1u, List(t.wpath() + L"/a[1].png").size());  // brackets are plain characters

  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((t.wpath() + L"/a.png").c_str(), &d);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  EXPECT_EQ(5u, d.nFileSizeLow);
  FindClose(h);

  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW((t.wpath() + L"/*.gif").c_str(), &d));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW((t.wpath() + L"/missing/*").c_str(), &d));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}

TEST(Files, ExistenceAndAttributes) {
  TempDir t;
  std::wstring file = t.wpath() + L"/f.txt";
  t.Write("f.txt");
  symlink((t.path() + "/nowhere").c_str(), (t.path() + "/dangling").c_str());
  symlink(t.path().c_str(), (t.path() + "/dirlink").c_str());

  EXPECT_TRUE(PathFileExistsW(file.c_str()));
  EXPECT_FALSE(PathIsDirectoryW(file.c_str()));
  EXPECT_TRUE(PathIsDirectoryW(t.wpath().c_str()));
  EXPECT_TRUE(PathFileExistsW((t.wpath() + L"/dangling").c_str()));  // the name is taken
  // Asked directly, a link to a folder is a folder (and a link).
  DWORD a = GetFileAttributesW((t.wpath() + L"/dirlink").c_str());
  EXPECT_TRUE((a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_REPARSE_POINT));

  SetLastError(0);
  EXPECT_FALSE(PathFileExistsW((t.wpath() + L"/none").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L""));
}

TEST(Files, CreateRemoveDeleteMoveCopy) {
  TempDir t;
  std::wstring dir = t.wpath() + L"/新建";
  EXPECT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(dir.c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_FALSE(CreateDirectoryW((t.wpath() + L"/x/y").c_str(), nullptr));  // one level only
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());

  std::wstring a = dir + L"/a.txt", b = dir + L"/b.txt", c = t.wpath() + L"/c.txt";
  t.Write("新建/a.txt", "content");
  EXPECT_FALSE(DeleteFileW(dir.c_str()));  // not for folders
  EXPECT_TRUE(CopyFileW(a.c_str(), b.c_str(), TRUE));
  EXPECT_FALSE(CopyFileW(a.c_str(), b.c_str(), TRUE));
  EXPECT_TRUE(CopyFileW(a.c_str(), b.c_str(), FALSE));
  EXPECT_FALSE(MoveFileW(a.c_str(), b.c_str()));  // target exists
  EXPECT_TRUE(MoveFileW(a.c_str(), c.c_str()));
  EXPECT_FALSE(PathFileExistsW(a.c_str()));
  std::ifstream in(t.path() + "/c.txt");
  std::string s;
  in >> s;
  EXPECT_EQ("content", s);

  EXPECT_FALSE(RemoveDirectoryW(dir.c_str()));  // not empty
  EXPECT_TRUE(DeleteFileW(b.c_str()));
  EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));
  EXPECT_FALSE(DeleteFileW(b.c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST(Files, ModuleFileNameAndCurrentDirectory) {
  wchar_t path[4096];
  DWORD n = GetModuleFileNameW(nullptr, path, 4096);
  ASSERT_GT(n, 0u);
  std::wstring exe(path, n);
  EXPECT_NE(std::wstring::npos, exe.find(L"win32_core_tests"));
  wchar_t small[5];
  EXPECT_EQ(5u, GetModuleFileNameW(nullptr, small, 5));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(4u, wcslen(small));

  TempDir t;
  wchar_t old[4096];
  ASSERT_GT(GetCurrentDirectoryW(4096, old), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(t.wpath().c_str()));
  DWORD need = GetCurrentDirectoryW(0, nullptr);
  std::wstring cur(need, L'\0');
  EXPECT_EQ(need - 1, GetCurrentDirectoryW(need, cur.data()));
  EXPECT_EQ(std::filesystem::canonical(t.path()).wstring(), cur.c_str());
  SetCurrentDirectoryW(old);
}

}  // namespace

// Whole-file reads take plain files only: a folder would report its size and
// a pipe without a writer would hold the reader for good.
TEST(Files, ReadRegularFileReadsPlainFilesAndRefusesFoldersAndPipes) {
  TempDir dir;
  const std::string plain = dir.Write("plain.bin", std::string("a\0b", 3));
  const std::string empty = dir.Write("empty.bin", "");
  const std::string pipe = dir.path() + "/pipe";
  ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadRegularFile(plain.c_str(), bytes));
  EXPECT_EQ((std::vector<uint8_t>{'a', 0, 'b'}), bytes);
  ASSERT_TRUE(ReadRegularFile(empty.c_str(), bytes));
  EXPECT_TRUE(bytes.empty());

  struct Refused {
    std::string path;
    int error;
  };
  for (const Refused& c : {Refused{dir.path(), EISDIR}, Refused{pipe, EINVAL},
                           Refused{dir.path() + "/missing", ENOENT}}) {
    errno = 0;
    EXPECT_FALSE(ReadRegularFile(c.path.c_str(), bytes)) << c.path;
    EXPECT_EQ(c.error, errno) << c.path;
  }
}
