/*
 * Emulates a named Win32 mutex with an exclusive flock on a per-name lock file, kept in the user
 * runtime folder or else the local data folder. CreateMutexW opens or creates that file, tries the
 * lock without blocking, and returns a NamedMutex that owns the descriptor. ERROR_ALREADY_EXISTS
 * as the last error means the lock could not be taken, which is how a caller detects that another
 * holder exists.
 */
#include "win32/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "win32/errors.h"
#include "win32/files.h"
#include "win32/folders.h"

namespace {

class NamedMutex : public Win32KernelObject {
 public:
  explicit NamedMutex(int fd) : fd_(fd) {}
  ~NamedMutex() override { close(fd_); }  // closing drops the lock

 private:
  int fd_;
};

std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  // Only an absolute path to an existing folder is used; a relative or stale value falls through
  // to the data folder.
  if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  // The allocating call: a data folder path has no length limit.
  PWSTR path = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path) != S_OK) return {};
  std::string folder = WidePathToNative(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_NOT_SUPPORTED);  // unnamed mutexes serve no purpose here
    return nullptr;
  }
  std::wstring file = name;
  // Separators become underscores so the name stays one file name inside the lock folder, e.g.
  // Global\App gives Global_App.lock.
  for (wchar_t& c : file)
    if (c == L'/' || c == L'\\') c = L'_';
  std::string folder = LockFolder();
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  std::string path = folder + "/" + WidePathToNative((file + L".lock").c_str());
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return nullptr;
  }
  // The handle is returned even when the lock was not taken, and the lock is not retried later, so
  // the caller must decide from the last error.
  bool held = flock(fd, LOCK_EX | LOCK_NB) == 0;
  SetLastError(held ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return new NamedMutex(fd);
}
