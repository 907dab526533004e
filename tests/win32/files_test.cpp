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

// File names are bytes: each one comes back from its wide form as the very
// same bytes, and no two names share a wide form.
TEST(Files, PathNamesKeepEveryByteBothWays) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"", L""},
      {"a.png", L"a.png"},
      {"\xC3\xA9", L"\u00E9"},                          // two bytes
      {"\xE5\x9B\xBE.png", L"\u56FE.png"},              // three bytes
      {"\xF0\x9F\x98\x80", L"\U0001F600"},              // four bytes
      {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},              // the last character
      {"\xEF\xBF\xBD.png", L"\uFFFD.png"},              // a real U+FFFD is a character like any other
      {"\xFF\xFE.png", L"\xDCFF\xDCFE.png"},            // not UTF-8 at all
      {"lat1_\xE9t\xE9.png", L"lat1_\xDCE9t\xDCE9.png"},  // Latin-1
      {"\xFF.png", L"\xDCFF.png"},
      {"\x80", L"\xDC80"},                                // lone continuation bytes
      {"a\xBF\x80z", L"a\xDCBF\xDC80z"},
      {"\xC0\xAF", L"\xDCC0\xDCAF"},                      // overlong '/'
      {"\xE0\x80\xAF", L"\xDCE0\xDC80\xDCAF"},            // overlong, three bytes
      {"\xF0\x80\x80\xAF", L"\xDCF0\xDC80\xDC80\xDCAF"},  // overlong, four bytes
      {"\xED\xA0\x80", L"\xDCED\xDCA0\xDC80"},            // encoded surrogate U+D800
      {"\xED\xB2\x80", L"\xDCED\xDCB2\xDC80"},            // encoded U+DC80 never becomes the escape of 0x80
      {"\xF4\x90\x80\x80", L"\xDCF4\xDC90\xDC80\xDC80"},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", L"\xDCF8\xDC88\xDC80\xDC80\xDC80"},  // five-byte form
      {"\xE5\x9B", L"\xDCE5\xDC9B"},                      // cut short
      {"\xE5\x9B\xBE\xE5", L"\u56FE\xDCE5"},
      {"\xC3\xA9\xFF\xC3\xA9", L"\u00E9\xDCFF\u00E9"},
  };
  std::map<std::wstring, std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::wstring wide = NativePathToWide(c.bytes.c_str());
    EXPECT_EQ(c.wide, wide);
    EXPECT_EQ(c.bytes, WidePathToNative(wide.c_str()));
    EXPECT_TRUE(seen.emplace(wide, c.bytes).second) << "two names share a wide form";
  }
  // Every single byte and every pair of bytes.
  for (int a = 1; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char bytes[] = {static_cast<char>(a), static_cast<char>(b), 0};
      const std::wstring wide = NativePathToWide(bytes);
      ASSERT_EQ(std::string(bytes), WidePathToNative(wide.c_str())) << a << " " << b;
    }
  }
}

// Wide text that no file name decodes to names no file: it is refused, never
// turned into the bytes of some other name.
TEST(Files, PathNamesRefuseWideTextNoNameDecodesTo) {
  struct Case {
    std::wstring wide;
    const char* bytes;  // nullptr: refused
  };
  const Case cases[] = {
      {L"\xDC80", "\x80"},                      // the escape of 0x80 (from NativePathToWide or not, the same name)
      {L"a\xDCFF.png", "a\xFF.png"},
      {L"\xDCED\xDCB2\xDC80", "\xED\xB2\x80"},  // escapes of bytes that are no character
      {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},    // a UTF-16 pair is one character
      {L"\xDCC3\xDCA9", nullptr},               // escapes that would spell "é"
      {L"x\xDCE5\xDC9B\xDCBE", nullptr},        // ... or "图"
      {L"\xDC7F", nullptr},                     // a lone surrogate that is no escape
      {L"\xD800.png", nullptr},
      {L"\xDFFF", nullptr},
      {L"\xD83D", nullptr},                     // half a pair
      {std::wstring(1, static_cast<wchar_t>(0x110000)), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.wide));
    std::string out = "untouched";
    EXPECT_EQ(c.bytes != nullptr, WidePathToNative(c.wide, out));
    EXPECT_EQ(c.bytes ? std::string(c.bytes) : std::string("untouched"), out);
    SetLastError(0);
    EXPECT_EQ(c.bytes ? std::string(c.bytes) : std::string(), WidePathToNative(c.wide.c_str()));
    if (!c.bytes) {
      EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError());
    }
  }
}

// A listed name opens that file and no other, next to a file whose name is
// the replacement character.
TEST(Files, ListedRawNamesOpenTheirOwnFile) {
  TempDir t;
  const std::string names[] = {"\xFF.png", "\xEF\xBF\xBD.png", "lat1_\xE9t\xE9.png", "\xFF\xFE.png"};
  for (const std::string& name : names) t.Write(name, name);
  auto all = List(t.wpath() + L"/*.png");
  ASSERT_EQ(4u, all.size());
  for (const auto& [wide, attributes] : all) {
    const std::wstring copy = t.wpath() + L"/copy";
    ASSERT_TRUE(CopyFileW((t.wpath() + L"/" + wide).c_str(), copy.c_str(), FALSE));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadRegularFile(WidePathToNative(copy.c_str()).c_str(), bytes));
    EXPECT_EQ(WidePathToNative(wide.c_str()), std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(PathFileExistsW((t.wpath() + L"/" + wide).c_str()));
  }
}

TEST(Files, PathForTextShowsRawBytesUnambiguously) {
  EXPECT_EQ(L"a\\xFF\\xFE.png", PathForText(NativePathToWide("a\xFF\xFE.png")));
  EXPECT_EQ(L"\u00E9\uFFFD.png", PathForText(NativePathToWide("\xC3\xA9\xEF\xBF\xBD.png")));
  EXPECT_EQ(L"a\\\\xFF.png", PathForText(NativePathToWide("a\\xFF.png")));  // a name spelling an escape
  EXPECT_NE(PathForText(NativePathToWide("a\\xFF")), PathForText(NativePathToWide("a\xFF")));
}
