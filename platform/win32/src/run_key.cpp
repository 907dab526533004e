/*
 * Emulates the current user's Run registry key with XDG autostart files: each value name maps to a
 * .desktop file in the autostart folder under ConfigHome, and the value data is that file's Exec
 * command. RegOpenKeyExW hands out one fixed handle for exactly that key path. The query, set and
 * delete calls check for that handle before touching any file.
 */
#include "win32/run_key.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "atomicfile/WriteFileAtomically.h"
#include "desktop_entry.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/shell.h"
#include "xdg_folders.h"

using win32_detail::ConfigHome;
using win32_detail::EnsureFolder;

namespace {

const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// A sentinel handle compared by value; it points to nothing, and closing it frees nothing.
HKEY const kRunHandle = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x52554E));

// The value name becomes a file name: no separators, no "." or "..".
std::string AutostartFile(LPCWSTR name) {
  // Rejecting separators and dot names keeps the file inside the autostart folder.
  if (!name || !*name || std::wcschr(name, L'/') || !std::wcscmp(name, L".") || !std::wcscmp(name, L".."))
    return {};
  std::string config = ConfigHome();
  if (config.empty()) return {};
  return config + "/autostart/" + WidePathToNative(name) + ".desktop";
}

}  // namespace

LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, DWORD, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  // Only HKEY_CURRENT_USER with the exact, case-sensitive Run path opens; any other key is
  // reported as missing.
  if (root != HKEY_CURRENT_USER || !subKey || std::wcscmp(subKey, kRunKey) != 0) return ERROR_FILE_NOT_FOUND;
  if (ConfigHome().empty()) return ERROR_PATH_NOT_FOUND;
  *result = kRunHandle;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) { return key == kRunHandle ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  if (key != kRunHandle) return ERROR_INVALID_HANDLE;
  std::string file = AutostartFile(name);
  bool found = false;
  std::string exec = file.empty() ? std::string() : win32_detail::ReadDesktopExec(file, &found);
  if (!found) return ERROR_FILE_NOT_FOUND;
  std::wstring wide = NativePathToWide(exec.c_str());
  // The size is in bytes without a terminating null, so 8 characters give 8 * sizeof(WCHAR).
  DWORD bytes = static_cast<DWORD>(wide.size() * sizeof(WCHAR));
  if (type) *type = REG_SZ;
  // A null buffer is a size query and succeeds with the needed byte count.
  if (!data) {
    if (size) *size = bytes;
    return ERROR_SUCCESS;
  }
  if (!size || *size < bytes) {
    if (size) *size = bytes;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, wide.data(), bytes);
  *size = bytes;
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (key != kRunHandle) return ERROR_INVALID_HANDLE;
  if (type != REG_SZ || (!data && size)) return ERROR_INVALID_PARAMETER;
  std::string file = AutostartFile(name);
  if (file.empty()) return ERROR_INVALID_NAME;
  // A trailing null in the data stays in the string and ends the command for SplitCommandLine; an
  // incomplete last character is dropped.
  std::wstring command(size / sizeof(WCHAR), L'\0');
  if (!command.empty()) std::memcpy(command.data(), data, command.size() * sizeof(WCHAR));
  std::vector<std::wstring> argv = SplitCommandLine(command.c_str());
  if (argv.empty()) return ERROR_INVALID_PARAMETER;
  std::string body = "[Desktop Entry]\nType=Application\nName=" +
                     win32_detail::EscapeDesktopValue(WidePathToNative(name)) +
                     "\nExec=" + win32_detail::DesktopExecLine(argv) + "\nX-GNOME-Autostart-enabled=true\n";
  // Creates the autostart folder if needed, then replaces the file atomically so a reader never
  // sees a half-written entry.
  if (!EnsureFolder(file.substr(0, file.rfind('/')))) return static_cast<LONG>(Win32ErrorFromErrno(errno));
  return atomicfile::WriteFileAtomically(file, body.data(), body.size()).Failed() ? ERROR_WRITE_FAULT : ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  if (key != kRunHandle) return ERROR_INVALID_HANDLE;
  std::string file = AutostartFile(name);
  if (file.empty()) return ERROR_FILE_NOT_FOUND;
  if (unlink(file.c_str()) == 0) return ERROR_SUCCESS;
  // A value that does not exist is reported as ERROR_FILE_NOT_FOUND.
  return errno == ENOENT ? ERROR_FILE_NOT_FOUND : static_cast<LONG>(Win32ErrorFromErrno(errno));
}
