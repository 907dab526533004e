// Disks, drives, the per-user autostart value, shortcuts, shutdown, rights and
// the network state, each in its nearest Linux meaning:
//   free disk space     statvfs of the path's own volume
//   drives              mounted file systems a user sees (/proc/self/mounts
//                       without the kernel's pseudo file systems), each ending in '/'
//   autostart value     $XDG_CONFIG_HOME/autostart/<name>.desktop
//   shortcut            a .desktop file
//   shutdown            systemctl poweroff/reboot, loginctl terminate-session
//                       (started without a shell; logind decides who may)
//   administrator       effective user 0; no split tokens exist here
//   network state       a default route in the kernel's routing tables
#pragma once

#include <string>

#include "win32/types.h"

BOOL GetDiskFreeSpaceExW(LPCWSTR path, ULONGLONG* freeToCaller, ULONGLONG* total, ULONGLONG* totalFree);
// Roots, each zero-terminated, then an empty string. Returns the characters
// written without the last zero, or the size needed when the buffer is too small.
DWORD GetLogicalDriveStringsW(DWORD size, LPWSTR buffer);

// The registry exists only as far as the per-user Run key.
typedef struct HKEY__* HKEY;
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001)
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_SZ 1
// Only L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run" opens.
LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, DWORD access, HKEY* result);
LONG RegCloseKey(HKEY key);
// The value is the entry's command (Exec line) as the bytes of its WCHARs, without terminator.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// REG_SZ data of `size` bytes (WCHARs, as wide as wchar_t) becomes the entry's command.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);

// Writes a .desktop launcher for `target` (an application entry).
BOOL Win32WriteShellLink(LPCWSTR linkPath, LPCWSTR target, LPCWSTR workDir, LPCWSTR arguments,
                         LPCWSTR description, LPCWSTR iconPath, int iconIndex);

#define EWX_LOGOFF 0x00000000
#define EWX_SHUTDOWN 0x00000001
#define EWX_REBOOT 0x00000002
#define EWX_FORCE 0x00000004
#define EWX_FORCEIFHUNG 0x00000010
BOOL ExitWindowsEx(UINT flags, DWORD reason);

#define SE_SHUTDOWN_NAME L"SeShutdownPrivilege"
#define SE_PRIVILEGE_ENABLED 0x00000002
#define TOKEN_ADJUST_PRIVILEGES 0x0020
#define TOKEN_QUERY 0x0008
struct LUID {
  DWORD LowPart;
  LONG HighPart;
};
struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};
struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];
};
HANDLE GetCurrentProcess();
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
// Only the shutdown privilege is known.
BOOL LookupPrivilegeValueW(LPCWSTR system, LPCWSTR name, LUID* luid);
// Succeeds: Linux grants no privileges ahead; the system decides at the request.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* state, DWORD length,
                           TOKEN_PRIVILEGES* previous, DWORD* returnLength);
BOOL IsUserAnAdmin();
// A 64-bit process never runs under WOW64.
BOOL IsWow64Process(HANDLE process, BOOL* wow64);

#define INTERNET_CONNECTION_MODEM 0x01
#define INTERNET_CONNECTION_LAN 0x02
#define INTERNET_CONNECTION_OFFLINE 0x20
#define INTERNET_CONNECTION_CONFIGURED 0x40
BOOL InternetGetConnectedState(DWORD* flags, DWORD reserved);

// Our own: the files the calls read, for tests (empty: the system's).
void Win32SetSystemFiles(const std::string& mounts, const std::string& routes, const std::string& routes6);
