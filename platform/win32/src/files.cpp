/*
 * Emulates Win32 file and path functions with POSIX calls. Wide paths go in through
 * WidePathToNative and come back through NativePathToWide, and failures set the last error from
 * errno via FailErrno. A directory search keeps an open DIR, its folder prefix and an fnmatch mask
 * in a heap FindState that doubles as the find HANDLE, so FindFirstFileW, FindNextFileW and
 * FindClose must all use the same handle. ReadRegularFile loads a whole regular file into storage
 * the caller reserves once the size is known.
 */
#include "win32/files.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

#include "text_out.h"
#include "win32/codepage.h"
#include "win32/errors.h"
#include "win32/text_convert.h"

namespace {

// Maps the current errno to a Win32 error and reports failure, so callers must keep errno intact
// up to this call.
BOOL FailErrno() {
  SetLastError(Win32ErrorFromErrno(errno));
  return FALSE;
}

// Seconds are shifted to the FILETIME origin before scaling. For example, 0 s and 150 ns give
// 116444736000000001 steps.
FILETIME ToFileTime(const struct timespec& ts) {
  // 100-nanosecond steps since 1601-01-01.
  uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
               static_cast<uint64_t>(ts.tv_nsec) / 100;
  // The low 32 bits come first, then the high 32 bits.
  return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

// A link is flagged as a reparse point, and a dot-name other than . and .. counts as hidden. With
// no flag set, e.g. for a writable regular file, NORMAL is returned.
DWORD AttributesOf(const struct stat& st, const char* name, bool isLink) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (isLink) a |= FILE_ATTRIBUTE_REPARSE_POINT;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (name && name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
    a |= FILE_ATTRIBUTE_HIDDEN;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// The result points into path, so it stays valid only while path lives unchanged.
const char* BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// Sits behind every find HANDLE: FindFirstFileW creates it, NextMatch advances it and FindClose
// frees it.
struct FindState {
  DIR* dir;
  std::string folder;  // with trailing '/', or empty for the current folder
  // Already translated by ToFnmatchMask.
  std::string mask;
};

// Windows masks know only * and ?, match without regard to case, and take
// "*.*" for every name.
std::string ToFnmatchMask(const std::string& mask) {
  if (mask == "*.*") return "*";
  std::string out;
  for (char c : mask) {
    // Brackets and backslashes are escaped so fnmatch takes them literally, e.g. a[1].txt becomes
    // a\[1\].txt.
    if (c == '[' || c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Skips entries that fail the mask, vanish before lstat, or have a wide name that is empty or
// would not fit cFileName with its terminator. The first entry that survives fills data and
// returns true; false means the directory is exhausted.
bool NextMatch(FindState* s, LPWIN32_FIND_DATAW data) {
  while (dirent* e = readdir(s->dir)) {
    if (fnmatch(s->mask.c_str(), e->d_name, FNM_CASEFOLD) != 0) continue;
    std::string full = s->folder + e->d_name;
    struct stat st;
    if (lstat(full.c_str(), &st) != 0) continue;  // vanished meanwhile
    std::wstring name = NativePathToWide(e->d_name);
    if (name.empty() || name.size() >= MAX_PATH) continue;
    std::memset(data, 0, sizeof(*data));
    // lstat describes the entry itself, so a link reports its own mode, not its target's.
    data->dwFileAttributes = AttributesOf(st, e->d_name, S_ISLNK(st.st_mode));
    data->ftCreationTime = ToFileTime(st.st_ctim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    // Folders report a size of zero, and the 64-bit size is split across two DWORDs.
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    std::wmemcpy(data->cFileName, name.c_str(), name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

// reserve gets the size from fstat and must return at least that many writable bytes. It is not
// called when the open fails or the path is not a regular file.
bool ReadRegularFile(const char* nativePath, const std::function<void*(size_t)>& reserve) {
  // Non-blocking open: a pipe without a writer would otherwise hold the open.
  const int fd = open(nativePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info{};
  bool ok = fstat(fd, &info) == 0;
  // Only regular files are read: a folder sets EISDIR and anything else sets EINVAL.
  if (ok && !S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ok = false;
  }
  if (ok) {
    const size_t size = static_cast<size_t>(info.st_size);
    char* buffer = static_cast<char*>(reserve(size));
    size_t done = 0;
    while (ok && done < size) {
      // Short reads continue until size bytes have arrived. EINTR restarts the call, and end of
      // file before then is reported as EIO.
      const ssize_t got = read(fd, buffer + done, size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got == 0) errno = EIO;
        ok = false;
      } else {
        done += static_cast<size_t>(got);
      }
    }
  }
  // close may change errno, so the reason for the failure is kept across it.
  const int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

bool ReadRegularFile(const char* nativePath, std::vector<uint8_t>& bytes) {
  // Resizes bytes to the file size and hands back its storage, so after a failed read bytes may
  // already be resized.
  return ReadRegularFile(nativePath, [&bytes](size_t size) {
    bytes.resize(size);
    return static_cast<void*>(bytes.data());
  });
}

BOOL PathFileExistsW(LPCWSTR path) {
  std::string p = WidePathToNative(path);
  struct stat st;
  if (p.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Uses lstat, so a dangling link still counts as existing.
  return lstat(p.c_str(), &st) == 0 ? TRUE : FailErrno();
}

DWORD GetFileAttributesW(LPCWSTR path) {
  std::string p = WidePathToNative(path);
  struct stat lst, st;
  if (p.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (lstat(p.c_str(), &lst) != 0) {
    FailErrno();
    return INVALID_FILE_ATTRIBUTES;
  }
  // A link that resolves is judged by its target, otherwise by the link itself, and the reparse
  // flag still comes from lstat.
  bool isLink = S_ISLNK(lst.st_mode);
  const struct stat& target = (isLink && stat(p.c_str(), &st) == 0) ? st : lst;
  return AttributesOf(target, BaseName(p), isLink);
}

BOOL PathIsDirectoryW(LPCWSTR path) {
  DWORD a = GetFileAttributesW(path);
  return (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) ? TRUE : FALSE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  std::string p = WidePathToNative(path);
  if (p.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // An existing path fails with the error mapped from EEXIST.
  if (mkdir(p.c_str(), 0777) == 0) return TRUE;
  if (errno == ENOENT) {
    SetLastError(ERROR_PATH_NOT_FOUND);  // a parent is missing
    return FALSE;
  }
  return FailErrno();
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string p = WidePathToNative(path);
  return rmdir(p.c_str()) == 0 ? TRUE : FailErrno();
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string p = WidePathToNative(path);
  return unlink(p.c_str()) == 0 ? TRUE : FailErrno();
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  std::string src = WidePathToNative(from), dst = WidePathToNative(to);
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailErrno();
  struct stat st;
  // Directories are not copied. Both a failed fstat and a folder close the source before
  // reporting.
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(in);
    errno = err;
    return FailErrno();
  }
  // failIfExists selects O_EXCL, so an existing target fails with EEXIST; otherwise the target is
  // truncated. A new file takes the source's permission bits.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  int out = open(dst.c_str(), flags, st.st_mode & 0777);
  if (out < 0) {
    int err = errno;
    close(in);
    if (err == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    errno = err;
    return FailErrno();
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buf, sizeof(buf));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // write may accept fewer bytes than asked, so each chunk is written until all n bytes are out.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // errno is captured before close can overwrite it, and a failed close of the target also fails
  // the copy.
  int err = errno;
  close(in);
  if (close(out) != 0) ok = false;
  if (!ok) {
    unlink(dst.c_str());  // never leave half a copy behind
    // EIO stands in when no errno was captured.
    errno = err ? err : EIO;
    return FailErrno();
  }
  return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
  std::string src = WidePathToNative(from), dst = WidePathToNative(to);
  struct stat st;
  // Any existing target, even a dangling link, makes the move fail, whereas rename alone would
  // replace it.
  if (lstat(dst.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (rename(src.c_str(), dst.c_str()) == 0) return TRUE;
  // EXDEV means the source and the target lie on different file systems.
  if (errno != EXDEV) return FailErrno();
  // Another volume: copy, then remove the original (plain files only).
  if (!CopyFileW(from, to, TRUE)) return FALSE;
  // The copy already succeeded, so a failed unlink leaves both files and reports failure.
  if (unlink(src.c_str()) != 0) return FailErrno();
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  std::string p = WidePathToNative(pattern);
  if (p.empty() || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  size_t slash = p.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string mask = ToFnmatchMask(slash == std::string::npos ? p : p.substr(slash + 1));
  // A trailing slash leaves no mask and matches nothing.
  if (mask.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  // The state becomes the HANDLE only when a first match exists; otherwise it is released here.
  auto* state = new FindState{dir, folder, mask};
  if (!NextMatch(state, data)) {
    closedir(dir);
    delete state;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return state;
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  if (!find || find == INVALID_HANDLE_VALUE || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // After ERROR_NO_MORE_FILES the handle still needs FindClose.
  if (NextMatch(static_cast<FindState*>(find), data)) return TRUE;
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

BOOL FindClose(HANDLE find) {
  if (!find || find == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* state = static_cast<FindState*>(find);
  closedir(state->dir);
  delete state;
  return TRUE;
}

// A null module means the running executable, read from /proc/self/exe; any other handle is
// resolved through the dlinfo link map.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::string path;
  if (!module) {
    char buf[PATH_MAX];
    // readlink adds no terminator, so n gives the length and one byte is kept spare.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n < 0) {
      FailErrno();
      return 0;
    }
    path.assign(buf, static_cast<size_t>(n));
  } else {
    struct link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = map->l_name;
  }
  std::wstring wide = NativePathToWide(path.c_str());
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // When the buffer is too small, the path is cut to size - 1 characters plus a terminator and
  // size is returned. For example, a 10-character path in a 4-slot buffer gives 3 characters and
  // returns 4.
  if (wide.size() >= size) {
    std::wmemcpy(buffer, wide.c_str(), size - 1);
    buffer[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(wide.size());
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  std::string p = WidePathToNative(path);
  return chdir(p.c_str()) == 0 ? TRUE : FailErrno();
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof(buf))) {
    FailErrno();
    return 0;
  }
  return win32_detail::CopyToBuffer(NativePathToWide(buf), size, buffer);
}
