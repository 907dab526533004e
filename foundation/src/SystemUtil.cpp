/*
 * Wraps system services: drive lists, shutdown, the per-user Run key, shortcuts, network state,
 * disk space, random text and clock formatting. The disk helpers build on GetDiskSpace, which
 * checks the path and finds its volume. Random values come from getrandom through RandS, and time
 * text uses local time.
 */
#include "foundation/SystemUtil.h"

#include <sys/random.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "foundation/PathUtil.h"
#include "foundation/TextConvert.h"
#include "win32/errors.h"
#include "win32/format.h"
#include "win32/handles.h"
#include "win32/msgbox.h"
#include "win32/run_key.h"
#include "win32/desktop_entries.h"
#include "win32/session.h"
#include "win32/volumes.h"
#include "wininet/wininet.h"

namespace {

const wchar_t kRunKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The system's random source, as rand_s draws from it.
uint32_t RandS() {
  uint32_t v = 0;
  // Retries until all four bytes arrive, so an interrupted or short read never yields a partial
  // value.
  while (getrandom(&v, sizeof v, 0) != sizeof v) {
  }
  return v;
}

std::wstring Strftime(const wchar_t* format, const struct tm& t) {
  wchar_t buf[MAX_PATH] = {};
  // wcsftime returns 0 when the text does not fit in MAX_PATH characters, which gives an empty
  // string.
  size_t n = std::wcsftime(buf, MAX_PATH, format, &t);
  return std::wstring(buf, n);
}

}  // namespace

// Returns 0 on success or an error code, and on failure the buffer is left all nulls. The drive
// call returns the needed size when the buffer is short, so a count at or above length means the
// buffer is too small.
DWORD GetLogicalDrivesText(DWORD length, wchar_t* buffer) {
  if (!buffer || length == 0) return ERROR_INVALID_PARAMETER;
  std::wmemset(buffer, L'\0', length);
  // No split tokens here: the drives the user sees are the process's own.
  DWORD n = GetLogicalDriveStringsW(length, buffer);
  if (n == 0) return GetLastError();
  if (n >= length) {
    std::wmemset(buffer, L'\0', length);
    return ERROR_INSUFFICIENT_BUFFER;
  }
  return 0;
}

bool EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool ok = LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid) &&
            AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
  CloseHandle(token);
  return ok;
}

bool ShutdownSystem(int kind, bool force) {
  if (kind < 0 || kind > 2) return false;
  // Shutdown is tried whether or not the privilege was enabled, and ExitWindowsEx's result is the
  // answer. kind 0 to 2 is the ExitWindowsEx action for log off, shut down and restart. Without
  // force, only programs that stop responding are closed.
  EnableShutdownPrivilege();
  return ExitWindowsEx(static_cast<UINT>(kind) | (force ? EWX_FORCE : EWX_FORCEIFHUNG), 0) != FALSE;
}

bool IsAutoRunSet(const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  BYTE data[1024];
  DWORD size = sizeof data, type = 0;
  // A command longer than the buffer (256 wide characters here) is set all the same.
  const LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, data, &size);
  const bool ok = rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
  RegCloseKey(key);
  return ok;
}

// The command is stored as REG_SZ with its terminating null counted, so a 5-character command
// takes 12 bytes. Deleting a missing value counts as success.
bool SetAutoRun(bool set, const std::wstring& name, const std::wstring& command) {
  if (name.empty()) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  LONG rc;
  if (set) {
    rc = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  } else {
    rc = RegDeleteValueW(key, name.c_str());
    if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;  // nothing to remove is no failure
  }
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target, const std::wstring& arguments,
                    const std::wstring& description, const std::wstring& iconPath, int iconIndex) {
  // The link's own folder is created if it is missing and is passed as the working folder. A path
  // of zero or one character is taken as the folder itself.
  std::wstring folder = linkPath.size() <= 1 ? linkPath : GetParentFolder(linkPath);
  if (!PathIsExist(folder)) CreateDirectoryRecursive(folder);
  if (!PathIsExist(folder)) return false;
  return Win32WriteShellLink(linkPath.c_str(), target.c_str(), folder.c_str(), arguments.c_str(),
                             description.c_str(), iconPath.c_str(), iconIndex) != FALSE;
}

bool IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool IsNetworkConnected(DWORD* flags) {
  DWORD f = 0;
  bool up = InternetGetConnectedState(&f, 0) != FALSE;
  if (flags) *flags = f;
  return up;
}

bool GetDiskSpace(const std::wstring& path, uint64_t& freeBytes, uint64_t& totalBytes, std::wstring& error) {
  freeBytes = totalBytes = 0;
  error.clear();
  // The outputs are zeroed first, so on failure callers see zeros and an error text. Only paths
  // starting with a slash are accepted.
  if (path.empty() || path[0] != L'/') {
    error = WideFormat(L"Err:%s,路径非法,%s", L"GetDiskSpace", path.c_str());
    return false;
  }
  // The path's own volume: the nearest existing folder on the way up.
  std::wstring probe = path;
  while (probe.size() > 1 && !PathIsExist(probe)) probe = GetParentFolder(probe);
  ULONGLONG avail = 0, total = 0;
  // The free figure is the space available to this caller, not the volume's whole free space.
  if (!GetDiskFreeSpaceExW(probe.c_str(), &avail, &total, nullptr)) {
    error = WideFormat(L"Err:%s,无法获取磁盘容量,%s,%d", L"GetDiskSpace", probe.c_str(), static_cast<int>(GetLastError()));
    return false;
  }
  freeBytes = avail;
  totalBytes = total;
  return true;
}

bool GetDiskFreeRatio(float& ratio, const std::wstring& path, std::wstring& error) {
  uint64_t freeBytes = 0, total = 0;
  ratio = 0;
  // A zero total is refused so the ratio never divides by zero; 50 GB free of 200 GB gives 0.25.
  if (!GetDiskSpace(path, freeBytes, total, error) || total == 0) return false;
  ratio = static_cast<float>(static_cast<double>(freeBytes) / static_cast<double>(total));
  return true;
}

bool HasEnoughDiskSpace(const std::wstring& path, uint64_t needed) {
  uint64_t freeBytes = 0, total = 0;
  std::wstring error;
  // The error text is dropped, so any failure reads as not enough space.
  return GetDiskSpace(path, freeBytes, total, error) && freeBytes >= needed;
}

uint32_t GetRandomNumber(uint32_t n, bool reseed) {
  if (reseed) std::srand(static_cast<unsigned>(std::time(nullptr)));
  return n ? RandS() % n : 0;
}

std::wstring GetRandomText(size_t length) {
  std::wstring text;
  for (size_t i = 0; i < length; ++i) {
    // One draw picks an upper-case letter, a lower-case letter or a digit with equal odds, and a
    // second draw picks which one.
    uint32_t kind = RandS() % 3, v = RandS();
    text += kind == 0 ? static_cast<wchar_t>(L'A' + v % 26)
                      : kind == 1 ? static_cast<wchar_t>(L'a' + v % 26) : static_cast<wchar_t>(L'0' + v % 10);
  }
  return text;
}

std::string GetRandomTextA(size_t length) { return WideByte2Acsi(GetRandomText(length)); }

std::wstring GetDateTime() {
  time_t now = std::time(nullptr);
  struct tm t;
  if (!localtime_r(&now, &t)) return L"Error,GetDateTime";
  // Gives local time as yyyymmdd#HH-MM-SS, or a fixed error text if the time cannot be converted.
  return Strftime(L"%Y%m%d#%H-%M-%S", t);
}

std::wstring GetTimeStampMs() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm t;
  localtime_r(&tv.tv_sec, &t);
  // Milliseconds are the microseconds over 1000, so 123456 gives 123.
  return WideFormat(L"%.4d%.2d%.2d#%.2d-%.2d-%.2d.%.3d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                    t.tm_min, t.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

std::wstring FormatTm(const struct tm& t) { return Strftime(L"%Y-%m-%d#%H-%M-%S", t); }

std::wstring FormatTimeValue(int64_t value) {
  struct tm t;
  return TimeToTm(t, value) ? FormatTm(t) : std::wstring();
}

std::wstring FormatDurationMs(uint32_t ms) {
  // 3723004 ms gives 01-02-03.004. Hours do not wrap at 24, and a 32-bit count reaches 1193 of
  // them.
  return WideFormat(L"%.2d-%.2d-%.2d.%.3d", static_cast<int>(ms / 3600000), static_cast<int>(ms % 3600000 / 60000),
                    static_cast<int>(ms % 60000 / 1000), static_cast<int>(ms % 1000));
}

// The smaller value is taken from the larger, so the order does not matter and nothing wraps.
std::wstring FormatDurationBetween(uint32_t a, uint32_t b) { return FormatDurationMs(a > b ? a - b : b - a); }
std::string FormatDurationMsA(uint32_t ms) { return WideByte2Acsi(FormatDurationMs(ms)); }
std::string FormatDurationBetweenA(uint32_t a, uint32_t b) { return WideByte2Acsi(FormatDurationBetween(a, b)); }

// A month of 0 or below becomes January, and mktime rolls other fields over, so day 32 becomes the
// next month. Returns epoch seconds, or -1 if mktime fails.
int64_t MakeTimeValue(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month > 0 ? month - 1 : 0;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = 0;  // read as standard time
  return static_cast<int64_t>(mktime(&t));
}

bool TimeToTm(struct tm& out, int64_t value) {
  time_t v = static_cast<time_t>(value);
  return localtime_r(&v, &out) != nullptr;
}

bool GetLocalTimeValue(int64_t& value, bool showError) {
  time_t now = std::time(nullptr);
  struct tm t;
  // The conversion only checks that the current time can be read as local time. value is left
  // untouched on failure.
  if (localtime_r(&now, &t)) {
    value = static_cast<int64_t>(now);
    return true;
  }
  if (showError) ShowTimeError(errno);
  return false;
}

void ShowTimeError(int error) {
  MessageBoxW(nullptr, WideFormat(L"ErrorCode:%u", static_cast<unsigned>(error)).c_str(), L"GetLocalTimeValue", MB_OK);
}
