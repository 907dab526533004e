/*
 * Maps shutdown, logoff and privilege calls onto the local session. ExitWindowsEx starts loginctl
 * or systemctl. The token and privilege calls accept the usual adjust-privilege sequence without
 * checking any rights, so callers that enable the shutdown privilege first go on as they would on
 * Windows.
 */
#include "win32/session.h"

#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "win32/errors.h"
#include "win32/handles.h"
#include "win32/shell.h"

namespace {

class TokenObject : public Win32KernelObject {};

}  // namespace

BOOL ExitWindowsEx(UINT flags, DWORD) {
  std::vector<std::string> argv;
  bool force = (flags & EWX_FORCE) != 0;
  // The low two bits choose the action; EWX_FORCE is read separately above.
  switch (flags & 0x3) {
    case EWX_LOGOFF: {
      const char* session = std::getenv("XDG_SESSION_ID");
      if (!session || !*session) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
      }
      argv = {"loginctl", "terminate-session", session};
      break;
    }
    case EWX_SHUTDOWN: argv = {"systemctl", "poweroff"}; break;
    case EWX_REBOOT: argv = {"systemctl", "reboot"}; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  // Forcing means going on past the programs that hold the shutdown back.
  if (force && argv[0] == "systemctl") argv.push_back("--check-inhibitors=no");
  // Success means only that the command was started, not that the session ended.
  if (!Win32StartProgram(argv, std::string())) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

BOOL OpenProcessToken(HANDLE, DWORD, HANDLE* token) {
  if (!token) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = new TokenObject;
  return TRUE;
}

BOOL LookupPrivilegeValueW(LPCWSTR, LPCWSTR name, LUID* luid) {
  if (!name || !luid || std::wcscmp(name, SE_SHUTDOWN_NAME) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *luid = LUID{19, 0};  // the shutdown privilege's number on Windows
  return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL, TOKEN_PRIVILEGES* state, DWORD, TOKEN_PRIVILEGES*, DWORD*) {
  if (!token || !state) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Being an administrator means running as root.
BOOL IsUserAnAdmin() { return geteuid() == 0; }

BOOL IsWow64Process(HANDLE, BOOL* wow64) {
  if (!wow64) return FALSE;
  *wow64 = FALSE;
  return TRUE;
}
