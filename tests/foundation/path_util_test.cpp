#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/bounded_call.h"
#include "../support/test_support.h"

#include "foundation/PathUtil.h"
#include "win32/files.h"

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
      // Bytes that are not UTF-8 (NativePathToWide's escapes) keep their value.
      {1, L"/out\xDCFF/\xDCE9t\xDCE9.png", L"/out\xDCFF/\xDCE9t\xDCE9_x.png"},
      {0, L"/out/a.\xDCFF", L"/out/_xa.\xDCFF"},
  };
  for (const auto& c : cases) {
    std::wstring out;
    EXPECT_TRUE(PathAppendName(c.op, L"_x", c.path, out)) << out;
    EXPECT_EQ(c.result, out);
  }
  std::wstring out;
  EXPECT_FALSE(PathAppendName(3, L"_x", L"/out/a.png", out));
  EXPECT_EQ(L"PathAppendName->未知路径操作类型,3", out);
  // Wide text that names no file is refused, not turned into another name.
  EXPECT_FALSE(PathAppendName(1, L"_x", L"/out/\xDCC3\xDCA9.png", out));
  EXPECT_FALSE(PathAppendName(1, L"\xD800", L"/out/a.png", out));

  TempDir t;
  CurrentDir cd(t.path());
  ASSERT_TRUE(PathAppendName(0, L"新", L"名.txt", out));
  EXPECT_EQ(fs::path(t.path()).generic_wstring() + L"/新名.txt", out);
}

// Folder names that are not UTF-8 are made as their own bytes, from wide
// text and from ANSI text (UTF-8 here); wide text that names no file makes nothing.
TEST(PathUtil, CreatingFoldersKeepsEveryByte) {
  TempDir t;
  EXPECT_EQ(0, CreateDirectoryTree(NativePathToWide((t.path() + "/\xFF/lat1_\xE9t\xE9").c_str())));
  EXPECT_TRUE(fs::is_directory(t.path() + "/\xFF/lat1_\xE9t\xE9"));
  EXPECT_EQ(0, CreateDirectoryTree(t.path() + "/a\xFE/b\xED\xA0\x80"));
  EXPECT_TRUE(fs::is_directory(t.path() + "/a\xFE/b\xED\xA0\x80"));
  EXPECT_EQ(-1, CreateDirectoryTree(NativePathToWide(t.path().c_str()) + L"/\xDCC3\xDCA9"));
  size_t entries = 0;
  for (const auto& e : fs::recursive_directory_iterator(t.path())) entries += e.is_directory();
  EXPECT_EQ(4u, entries);  // nothing named with U+FFFD or "é" beside them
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

// Only a regular file has a size and counts as a plain file; a pipe is never
// opened (an open for reading waits for a writer).
TEST(PathUtil, OnlyRegularFilesHaveASize) {
  TempDir t;
  const std::string fifo = t.path() + "/pipe";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string socketPath = t.path() + "/socket";
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(0, bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address));
  t.Write("file", "12345");
  fs::create_symlink(t.path() + "/file", t.path() + "/file-link");
  fs::create_symlink(fifo, t.path() + "/pipe-link");

  struct Case {
    std::string path;
    int32_t size;
    bool plain;
  } cases[] = {
      {t.path() + "/file", 5, true},
      {t.path() + "/file-link", 5, true},  // a link counts as what it names
      {fifo, -1, false},
      {t.path() + "/pipe-link", -1, false},
      {t.path(), -1, false},
      {"/dev/null", -1, false},
      {socketPath, -1, false},
  };
  for (const Case& c : cases) {
    const std::wstring path = fs::path(c.path).wstring();
    int32_t size = 0;
    // Should the look open the pipe, a writer lets it go.
    const bool returned = ReturnsWithin([&] { size = GetFileSizeByPath(path); },
                                        [&] { close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK)); });
    EXPECT_TRUE(returned) << c.path << ": the size look waited on a pipe";
    EXPECT_EQ(c.size, size) << c.path;
    EXPECT_EQ(c.plain, PathIsPlainFile(path)) << c.path;
  }
  close(sock);
}

// True when the thread sleeps in an open: a writer of a pipe waiting for a
// reader. A writer that was let go is runnable, never asleep there.
bool SleepsInOpen(pid_t tid) {
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  std::ifstream stat(task + "/stat"), call(task + "/syscall");
  std::string statLine, number;
  std::getline(stat, statLine);
  call >> number;
  size_t close = statLine.rfind(')');
  return close != std::string::npos && close + 2 < statLine.size() && statLine[close + 2] == 'S' &&
         (number == std::to_string(SYS_openat) || number == std::to_string(SYS_open));
}

// Looking at a pipe never opens it: a writer waiting in its open for a reader
// is not let go (and its write then broken) by the look.
TEST(PathUtil, TheSizeLookLeavesAWaitingPipeWriterWaiting) {
  TempDir t;
  const std::string fifo = t.path() + "/pipe";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::atomic<pid_t> writerTid{0};
  std::atomic<bool> opened{false};
  ssize_t written = 0;
  std::thread writer([&] {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);  // a broken write fails with EPIPE instead
    writerTid = static_cast<pid_t>(syscall(SYS_gettid));
    int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    opened = true;
    written = write(fd, "x", 1);
    close(fd);
  });
  while (writerTid.load() == 0 || !SleepsInOpen(writerTid.load())) std::this_thread::yield();
  EXPECT_EQ(-1, GetFileSizeByPath(fs::path(fifo).wstring()));
  EXPECT_FALSE(PathIsPlainFile(fs::path(fifo).wstring()));
  // Either the writer still waits, or the look let it go and its open returns.
  while (!opened.load() && !SleepsInOpen(writerTid.load())) std::this_thread::yield();
  const bool letGo = opened.load();
  // Never waits: a writer already gone leaves an end of file to read.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  char byte = 0;
  ssize_t got = read(reader, &byte, 1);
  writer.join();
  close(reader);
  EXPECT_FALSE(letGo) << "the look let the writer's open go";
  EXPECT_EQ(1, got);
  EXPECT_EQ(1, written) << "the writer's byte was lost";
}

// A link is removed as a link, however its path is written; the folder it
// names keeps everything in it.
TEST(PathUtil, DeletingAFolderLinkNeverEmptiesTheFolder) {
  for (const char* spelling : {"link", "link/", "link//", "link/.", "link/./"}) {
    TempDir t;
    fs::create_directories(t.path() + "/real/sub");
    t.Write("real/keep.txt", "keep");
    fs::create_directory_symlink(t.path() + "/real", t.path() + "/link");
    EXPECT_TRUE(FileDelete(t.wpath() + L"/" + fs::path(spelling).wstring())) << spelling;
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.path() + "/link"))) << spelling;
    EXPECT_TRUE(fs::exists(t.path() + "/real/keep.txt")) << spelling;
    EXPECT_TRUE(fs::is_directory(t.path() + "/real/sub")) << spelling;
  }
}

// A folder is never copied into its own tree (each pass would copy the copy
// again until paths grow too long); moves are refused the same way.
TEST(PathUtil, CopyIntoTheSourcesOwnTreeIsRefused) {
  TempDir t;
  fs::create_directories(t.path() + "/dir/sub");
  t.Write("dir/a.txt", "A");
  fs::create_directory_symlink(t.path() + "/dir", t.path() + "/dir-link");
  const std::wstring dir = t.wpath() + L"/dir";
  for (const std::wstring& to : {dir + L"/inner", dir + L"/sub", dir + L"/sub/deeper", t.wpath() + L"/dir-link/inner",
                                 t.wpath() + L"/./dir/inner", t.wpath() + L"/dir-link/sub/"}) {
    EXPECT_FALSE(FileCopy(dir, to, false)) << fs::path(to).string();
    EXPECT_FALSE(FileCopy(dir, to, true)) << fs::path(to).string();
    EXPECT_FALSE(FileMove(dir, to, false)) << fs::path(to).string();
  }
  // Onto itself: refused, unless a free name beside it is asked for.
  EXPECT_FALSE(FileCopy(dir, dir, false));
  EXPECT_FALSE(FileMove(dir, t.wpath() + L"/dir-link", false));
  EXPECT_TRUE(FileCopy(dir, dir, true));
  EXPECT_TRUE(fs::exists(t.path() + "/dir (2)/a.txt"));
  // Nothing was left behind, and the source is whole.
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(t.path() + "/dir"))
    entries.push_back(fs::relative(e.path(), t.path() + "/dir").string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ((std::vector<std::string>{"a.txt", "sub"}), entries);
  // A name that only begins like the source is another folder.
  EXPECT_TRUE(FileCopy(dir, t.wpath() + L"/dir2", false));
  EXPECT_TRUE(fs::exists(t.path() + "/dir2/a.txt"));
}

}  // namespace
