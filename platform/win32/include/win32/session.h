// Shutdown and rights, in their nearest Linux meaning:
//   shutdown            systemctl poweroff/reboot, loginctl terminate-session
//                       (started without a shell; logind decides who may)
//   administrator       effective user 0; no split tokens exist here
#pragma once

#include "win32/types.h"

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
