/*
 * Tests several emulated Win32 calls: suspend counts through OpenThread handles, normalising and
 * splitting paths, the open-file dialog through a GTK hook, named mutexes kept as lock files, and
 * monitor enumeration. Each test sets up what it needs, such as hooks or environment variables,
 * and clears hooks again before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <condition_variable>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>

#include "../support/test_support.h"

#include "win32/errors.h"
#include "win32/file_dialog.h"
#include "win32/folders.h"
#include "win32/named_mutex.h"
#include "win32/paths.h"
#include "win32/shell_dialogs.h"
#include "win32/thread_suspend.h"
#include "win32/threads.h"
#include "win32/win32_testing.h"
#include "win32/windowing.h"

namespace {

TEST(ThreadSuspend, CountsAndEndedThreads) {
  std::atomic<DWORD> id{0};
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  std::atomic<bool> woke{false};
  // The worker publishes its id, then blocks on the condition variable until go is set. It
  // therefore stays alive while the main thread suspends it.
  std::thread worker([&] {
    HANDLE self = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetCurrentThreadId());
    id = GetCurrentThreadId();
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return go; });
    woke = true;
    CloseHandle(self);
  });
  while (!id.load()) std::this_thread::yield();
  // A second handle, opened from the main thread by id.
  HANDLE h = OpenThread(THREAD_SUSPEND_RESUME, FALSE, id.load());
  ASSERT_NE(nullptr, h);
  // Resuming a running thread changes nothing. Asked here, while the worker
  // surely lives: once its count is back at 0 it may end at any moment.
  EXPECT_EQ(0u, ResumeThread(h));
  // SuspendThread returns the count before the call: 0 here and 1 on the next call, which leaves
  // the count at 2.
  EXPECT_EQ(0u, SuspendThread(h));
  EXPECT_EQ(1u, SuspendThread(h));
  {
    std::lock_guard<std::mutex> lock(m);
    go = true;
  }
  cv.notify_all();
  // While suspended, the worker cannot set woke even after the notify. 50 ms is ample for a
  // running thread.
  Sleep(50);  // a thread that was not stopped would be through by now
  EXPECT_FALSE(woke.load());
  // Two resumes take the count 2→1→0. Only the second lets the worker run.
  EXPECT_EQ(2u, ResumeThread(h));
  EXPECT_EQ(1u, ResumeThread(h));
  worker.join();
  EXPECT_TRUE(woke.load());
  // Once the thread has ended, its handle fails with -1 and ERROR_INVALID_HANDLE.
  EXPECT_EQ(static_cast<DWORD>(-1), SuspendThread(h));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  CloseHandle(h);
  // An id that no thread holds gives a null handle.
  EXPECT_EQ(nullptr, OpenThread(THREAD_SUSPEND_RESUME, FALSE, 0x7FFFFFF0));
}

TEST(ThreadSuspend, AThreadThatStopsItselfIsResumedFromAnother) {
  std::atomic<DWORD> id{0};
  std::atomic<bool> woke{false};
  // The worker suspends itself. The main thread must resume it, or join would never return.
  std::thread worker([&] {
    HANDLE self = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetCurrentThreadId());
    id = GetCurrentThreadId();
    SuspendThread(self);
    woke = true;
    CloseHandle(self);
  });
  while (!id.load()) std::this_thread::yield();
  HANDLE h = OpenThread(THREAD_SUSPEND_RESUME, FALSE, id.load());
  ASSERT_NE(nullptr, h);
  while (ResumeThread(h) == 0) std::this_thread::yield();  // 0: not stopped yet
  worker.join();
  EXPECT_TRUE(woke.load());
  CloseHandle(h);
}

TEST(Paths, FullPathsAndPieces) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {{L"/a/./b/../c", L"/a/c"}, {L"/../x", L"/x"}, {L"/a/b/", L"/a/b/"}, {L"//a//b", L"/a/b"}};
  // Each case folds "." and "..", stops ".." at the root, keeps a trailing slash and collapses
  // doubled slashes. The return value is the length without the terminator.
  for (const auto& c : cases) {
    wchar_t buf[MAX_PATH];
    EXPECT_EQ(std::wcslen(c.out), GetFullPathNameW(c.in, MAX_PATH, buf, nullptr)) << c.in;
    EXPECT_STREQ(c.out, buf);
  }
  wchar_t small[3];
  // "/a/c" is 4 characters. When the buffer is too small, the return is 5, which counts the
  // terminator.
  EXPECT_EQ(5u, GetFullPathNameW(L"/a/c", 3, small, nullptr));  // the size needed

  struct Spec {
    const wchar_t* in;
    const wchar_t* folder;
    const wchar_t* ext;
  } specs[] = {{L"/a/b.png", L"/a", L".png"}, {L"/a", L"/", L""}, {L"a.tar.gz", L"", L".gz"},
               {L"/a.d/b", L"/a.d", L""}};
  // PathRemoveFileSpecW leaves "/" for a top-level name and empties a bare name.
  // PathFindExtensionW uses the last dot of the final part only, so a dot in a folder name gives
  // no extension.
  for (const auto& s : specs) {
    wchar_t buf[MAX_PATH];
    std::wcscpy(buf, s.in);
    PathRemoveFileSpecW(buf);
    EXPECT_STREQ(s.folder, buf) << s.in;
    EXPECT_STREQ(s.ext, PathFindExtensionW(s.in));
  }
  wchar_t name[] = L"/a/b/";
  // The final part keeps its trailing slash.
  PathStripPathW(name);
  EXPECT_STREQ(L"b/", name);
}

TEST(FileDialog, OpenFileNameAndTheDialogObject) {
  // Folder requests get one folder. File requests get two files in /d.
  SetGtkChooseFilesHook([](const GtkChooseFilesRequest& r) {
    return r.folders ? std::vector<std::wstring>{L"/pics"} : std::vector<std::wstring>{L"/d/a.png", L"/d/b.png"};
  });
  wchar_t file[32];
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 32;
  ofn.Flags = OFN_ALLOWMULTISELECT;
  // The multi-select result is the folder, then each name NUL-ended, then an extra NUL: "/d" at 0,
  // a.png at 3, b.png at 9 and the closing NUL at 15.
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_STREQ(L"/d", file);
  EXPECT_EQ(3, ofn.nFileOffset);
  EXPECT_STREQ(L"a.png", file + 3);
  EXPECT_STREQ(L"b.png", file + 9);
  EXPECT_EQ(L'\0', file[15]);
  ofn.nMaxFile = 10;  // the answer does not fit: nothing is written past it
  // Sixteen characters are needed, so ten makes the call fail.
  EXPECT_FALSE(GetOpenFileNameW(&ofn));

  IFileOpenDialog* dialog = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                   reinterpret_cast<void**>(&dialog)));
  IShellItem* item = nullptr;
  // Before Show there is no result, so the call gives E_FAIL.
  EXPECT_EQ(E_FAIL, dialog->GetResult(&item));
  // FOS_PICKFOLDERS turns the hook request into a folder request, so the item is /pics.
  dialog->SetOptions(FOS_PICKFOLDERS);
  ASSERT_EQ(S_OK, dialog->Show(nullptr));
  ASSERT_EQ(S_OK, dialog->GetResult(&item));
  LPWSTR path = nullptr;
  ASSERT_EQ(S_OK, item->GetDisplayName(SIGDN_FILESYSPATH, &path));
  EXPECT_STREQ(L"/pics", path);
  CoTaskMemFree(path);
  item->Release();
  dialog->Release();
  SetGtkChooseFilesHook(nullptr);

  void* other = nullptr;
  const CLSID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // A CLSID the layer does not know gives REGDB_E_CLASSNOTREG.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &other));
}

TEST(NamedMutex, ASecondHandleFindsItHeld) {
  TempDir t;
  ScopedEnv runtime("XDG_RUNTIME_DIR", t.path().c_str());
  // Both the backslash and the slash in the name become underscores, giving Local_test_one.lock
  // under XDG_RUNTIME_DIR.
  HANDLE first = CreateMutexW(nullptr, FALSE, L"Local\\test/one");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  // A second create while the first handle is open reports ERROR_ALREADY_EXISTS, the Windows sign
  // that the name is held.
  HANDLE second = CreateMutexW(nullptr, FALSE, L"Local\\test/one");
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  CloseHandle(second);
  CloseHandle(first);
  // Once both handles are closed, creating again reports ERROR_SUCCESS even though the lock file
  // is still there, as the last check shows.
  HANDLE again = CreateMutexW(nullptr, FALSE, L"Local\\test/one");
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  CloseHandle(again);
  EXPECT_TRUE(std::filesystem::exists(t.path() + "/Local_test_one.lock"));
}

// Without a runtime folder the lock lies in the data folder, however long its path.
TEST(NamedMutex, TheDataFolderServesWithoutARuntimeFolderWhateverItsLength) {
  TempDir t;
  // Two 150-character parts make a long path that does not exist beforehand, yet the lock file
  // appears inside it.
  const std::string data = t.path() + "/" + std::string(150, 'd') + "/" + std::string(150, 'e');
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"long");
  ASSERT_NE(nullptr, mutex);
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  EXPECT_TRUE(std::filesystem::exists(data + "/long.lock"));
  CloseHandle(mutex);
}

TEST(Monitors, EnumerationAndClip) {
  int seen = 0;
  // Counts the callbacks through the LPARAM, which carries a pointer to seen.
  auto count = [](HMONITOR, HDC, LPRECT, LPARAM data) -> BOOL {
    ++*reinterpret_cast<int*>(data);
    return TRUE;
  };
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, count, reinterpret_cast<LPARAM>(&seen)));
  // Each monitor is reported once, matching SM_CMONITORS.
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), seen);
  RECT away{5000, 5000, 5100, 5100};
  seen = 0;
  // A clip rectangle that meets no monitor gives no callback.
  EnumDisplayMonitors(nullptr, &away, count, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(0, seen);
  // A null device context reports 96 dots per inch.
  EXPECT_EQ(96, GetDeviceCaps(nullptr, LOGPIXELSX));
}

}  // namespace
