/*
 * Implements Win32 path queries and shell path helpers over POSIX paths with '/' separators.
 * GetFullPathNameW makes a path absolute against the current folder and folds '.', '..' and
 * repeated slashes purely as text, without touching the file system. The other helpers either copy
 * a result out through CopyToBuffer or edit the caller's string in place.
 */
#include "win32/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "text_out.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "xdg_folders.h"

using win32_detail::CopyToBuffer;

namespace {

std::wstring CurrentFolder() {
  char buf[PATH_MAX];
  // A folder longer than PATH_MAX, or any getcwd failure, gives an empty string, which the caller
  // turns into an error from errno.
  return getcwd(buf, sizeof buf) ? NativePathToWide(buf) : std::wstring();
}

}  // namespace

DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  if (filePart) *filePart = nullptr;
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring full = path;
  if (full[0] != L'/') {
    std::wstring cwd = CurrentFolder();
    if (cwd.empty()) {
      SetLastError(Win32ErrorFromErrno(errno));
      return 0;
    }
    full = cwd + L"/" + full;
  }
  bool trailing = full.size() > 1 && full.back() == L'/';
  std::vector<std::wstring> parts;
  for (size_t pos = 0; pos < full.size();) {
    size_t next = full.find(L'/', pos);
    if (next == std::wstring::npos) next = full.size();
    std::wstring part = full.substr(pos, next - pos);
    if (part == L"..") {
      // A '..' at the root is dropped, so /../a becomes /a.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::wstring out;
  for (const auto& p : parts) out += L"/" + p;
  if (out.empty()) out = L"/";
  else if (trailing) out += L"/";
  DWORD n = CopyToBuffer(out, size, buffer);
  // filePart is set only when CopyToBuffer returned less than size and the path names a file, e.g.
  // for /a/b.txt it points at b.txt inside buffer.
  if (filePart && n < size && !trailing && !parts.empty()) *filePart = buffer + out.rfind(L'/') + 1;
  return n;
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  std::string dir = "/tmp";
  const char* env = std::getenv("TMPDIR");
  struct stat st;
  if (env && env[0] == '/' && stat(env, &st) == 0 && S_ISDIR(st.st_mode)) dir = env;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::wstring wide = NativePathToWide(dir.c_str());
  if (wide.empty()) return 0;
  if (wide != L"/") wide += L"/";
  return CopyToBuffer(wide, size, buffer);
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size) {
  if (!shortPath || !PathFileExistsW(shortPath)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return CopyToBuffer(shortPath, size, longPath);
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) { return CopyToBuffer(L"/usr/bin", size, buffer); }

int SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*) {
  if (!path || path[0] != L'/') return ERROR_BAD_PATHNAME;  // relative: as on Windows
  std::string p = WidePathToNative(path);
  struct stat st;
  // An existing entry is reported, as a folder or as some other file, and nothing is created.
  if (stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  // As the system creates folders: the umask decides who may read them.
  if (!win32_detail::EnsureFolder(p, 0777)) return static_cast<int>(Win32ErrorFromErrno(errno));
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

BOOL PathRemoveFileSpecW(LPWSTR path) {
  if (!path || !*path) return FALSE;
  size_t n = std::wcslen(path);
  while (n > 1 && path[n - 1] == L'/') --n;  // "a/b/" names b
  const wchar_t* slash = nullptr;
  for (size_t i = 0; i < n; ++i)
    if (path[i] == L'/') slash = path + i;
  if (!slash) {
    path[0] = L'\0';
    return TRUE;
  }
  // A path whose only separator is the leading one keeps the root, e.g. /a becomes /.
  size_t keep = slash == path ? 1 : static_cast<size_t>(slash - path);
  // Nothing left to remove, as for / alone, returns FALSE and leaves the string unchanged.
  if (keep >= std::wcslen(path)) return FALSE;
  path[keep] = L'\0';
  return TRUE;
}

void PathStripPathW(LPWSTR path) {
  if (!path) return;
  size_t n = std::wcslen(path);
  size_t end = n;
  while (end > 1 && path[end - 1] == L'/') --end;
  size_t start = end;
  while (start > 0 && path[start - 1] != L'/') --start;
  // A name without any separator is left as it is; otherwise the last component moves to the front
  // with any trailing slashes, so a/b/ becomes b/.
  if (start == 0) return;
  std::wmemmove(path, path + start, n - start + 1);
}

LPWSTR PathFindExtensionW(LPCWSTR path) {
  if (!path) return nullptr;
  const wchar_t* dot = nullptr;
  const wchar_t* p = path;
  for (; *p; ++p) {
    // A dot counts only in the last component, so /a.d/b gives a pointer to the terminating null.
    if (*p == L'/') dot = nullptr;
    else if (*p == L'.') dot = p;
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}
