/*
 * Maps a set of Windows system calls onto Linux. Disk space comes from statvfs and the drive list
 * from the mount table. The HKEY_CURRENT_USER Run key is served as one fixed handle whose values
 * are autostart .desktop files under ConfigHome, and shell links are .desktop files too, their
 * Exec line built by QuoteExecArg and EscapeValue. Shutdown and logoff run systemctl or loginctl,
 * token and privilege calls succeed without effect, and connectivity is judged from the kernel's
 * default routes, whose file paths, like the mount table's, Win32SetSystemFiles can swap under
 * g_filesLock.
 */
#include "win32/system.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "text_out.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/handles.h"
#include "win32/shell.h"
#include "xdg_folders.h"

using win32_detail::ConfigHome;
using win32_detail::EnsureFolder;

namespace {

// Guards the three file paths below, which Win32SetSystemFiles may change while other threads read
// them.
std::mutex g_filesLock;
std::string g_mounts = "/proc/self/mounts", g_routes = "/proc/net/route", g_routes6 = "/proc/net/ipv6_route";

// Returns a copy taken under the lock, so the caller reads a path that cannot change under it.
std::string SystemFile(std::string& which) {
  std::lock_guard<std::mutex> lock(g_filesLock);
  return which;
}

// File systems of the kernel's own that no user browses.
bool IsPseudoFs(const std::string& type) {
  static const std::set<std::string> pseudo = {
      "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "securityfs", "cgroup", "cgroup2", "pstore", "bpf",
      "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs", "binfmt_misc", "efivarfs",
      "ramfs", "rpc_pipefs", "nsfs", "overlay", "squashfs", "fuse.portal", "fuse.gvfsd-fuse", "selinuxfs", "none"};
  return pseudo.count(type) != 0;
}

// /proc/self/mounts escapes blanks and the like as \ooo.
std::string UnescapeMount(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash followed by three characters, the first a digit, is read as an octal byte:
    // /mnt/my\040disk becomes /mnt/my disk.
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The only registry path RegOpenKeyExW opens, and only under HKEY_CURRENT_USER.
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// A fixed handle value standing for that key; every registry call here compares against it instead
// of keeping state.
HKEY const kRunHandle = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x52554E));

// The value name becomes a file name: no separators, no "." or "..".
std::string AutostartFile(LPCWSTR name) {
  // Null, empty and rejected names give an empty string, which callers treat as no such value.
  if (!name || !*name || std::wcschr(name, L'/') || !std::wcscmp(name, L".") || !std::wcscmp(name, L".."))
    return {};
  std::string config = ConfigHome();
  if (config.empty()) return {};
  // A value named app becomes <ConfigHome>/autostart/app.desktop.
  return config + "/autostart/" + WidePathToNative(name) + ".desktop";
}

// Desktop-entry strings escape \n, \t, \r and backslashes.
std::string EscapeValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// One Exec argument of a .desktop file, in the Exec key's own quoting (the
// key file's string escapes come on top, for the whole line).
std::string QuoteExecArg(const std::string& arg) {
  // An argument stays bare only if it is non-empty and has no reserved or control character;
  // otherwise it is double-quoted, so a b becomes "a b" and an empty argument becomes "".
  bool plain = !arg.empty() && arg.find_first_of(" \t\n\r\"'\\><~|&;$*?#()`%=") == std::string::npos;
  for (unsigned char c : arg) plain = plain && c >= 0x20 && c != 0x7F;
  if (plain) return arg;
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// The Exec value as written in the file: the quoted arguments, then the
// string escapes every desktop-entry value has (so a backslash of the quoting
// is written twice and a line break as \n).
std::string ExecLine(const std::vector<std::wstring>& argv) {
  std::string exec;
  for (const auto& a : argv) {
    if (!exec.empty()) exec += ' ';
    // Arguments are joined by single spaces; EscapeValue then runs once over the whole line, so
    // a\b comes out as "a\\\\b".
    exec += QuoteExecArg(WidePathToNative(a.c_str()));
  }
  return EscapeValue(exec);
}

bool WriteDesktopFile(const std::string& path, const std::string& body) {
  // The body goes to a .tmp sibling first and is renamed over the target, so a reader never sees a
  // half-written file; the temporary is removed on any failure.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << body;
    out.flush();
    if (!out) {
      unlink(tmp.c_str());
      return false;
    }
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

std::string ReadExec(const std::string& path, bool* found) {
  std::ifstream in(path);
  *found = static_cast<bool>(in);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  return {};
}

// An empty kernel object, so OpenProcessToken has something to hand out.
class TokenObject : public Win32KernelObject {};

bool HasDefaultRoute(const std::string& file, bool v6) {
  std::ifstream in(file);
  std::string line;
  // Only the IPv4 table has a header line; its flags field is hexadecimal.
  if (!v6) std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    if (!v6) {
      std::string iface, dest, gateway;
      unsigned flags = 0;
      fields >> iface >> dest >> gateway >> std::hex >> flags;
      // A default route is destination 00000000, up, and not on the loopback interface.
      if (dest == "00000000" && (flags & 0x1) && iface != "lo") return true;  // RTF_UP
    } else {
      std::string dest, destLen, src, srcLen, next, metric, ref, use, flags, iface;
      fields >> dest >> destLen >> src >> srcLen >> next >> metric >> ref >> use >> flags >> iface;
      // In the IPv6 table the default route is 32 zero digits with prefix length 00, under the
      // same up-flag and loopback tests.
      if (dest == std::string(32, '0') && destLen == "00" && iface != "lo" &&
          (std::strtoul(flags.c_str(), nullptr, 16) & 0x1))
        return true;
    }
  }
  return false;
}

}  // namespace

// An empty argument restores the default path for that file.
void Win32SetSystemFiles(const std::string& mounts, const std::string& routes, const std::string& routes6) {
  std::lock_guard<std::mutex> lock(g_filesLock);
  g_mounts = mounts.empty() ? "/proc/self/mounts" : mounts;
  g_routes = routes.empty() ? "/proc/net/route" : routes;
  g_routes6 = routes6.empty() ? "/proc/net/ipv6_route" : routes6;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR path, ULONGLONG* freeToCaller, ULONGLONG* total, ULONGLONG* totalFree) {
  std::string p = WidePathToNative(path);
  struct statvfs st;
  // An empty native path is reported as not found before statvfs runs.
  if (p.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (statvfs(p.c_str(), &st) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  // Block counts are scaled by the fragment size, or the block size when that is zero: 1000
  // available blocks of 4096 bytes give 4096000. Null out-pointers are skipped.
  ULONGLONG unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  if (freeToCaller) *freeToCaller = static_cast<ULONGLONG>(st.f_bavail) * unit;
  if (total) *total = static_cast<ULONGLONG>(st.f_blocks) * unit;
  if (totalFree) *totalFree = static_cast<ULONGLONG>(st.f_bfree) * unit;
  return TRUE;
}

DWORD GetLogicalDriveStringsW(DWORD size, LPWSTR buffer) {
  std::ifstream in(SystemFile(g_mounts));
  if (!in) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::vector<std::wstring> roots;
  std::set<std::wstring> seen;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string device, dir, type;
    fields >> device >> dir >> type;
    // Fields are device, mount point and type; pseudo file systems and blank lines are skipped.
    if (dir.empty() || IsPseudoFs(type)) continue;
    std::wstring root = NativePathToWide(UnescapeMount(dir).c_str());
    if (root.empty()) continue;
    // Roots end in '/' and a repeated mount point keeps only its first place.
    if (root.back() != L'/') root += L'/';
    if (seen.insert(root).second) roots.push_back(root);
  }
  // Each root is followed by a zero and CopyToBuffer adds the final one: / and /home give
  // "/\0/home/\0", 9 characters, so a short buffer is told 10.
  std::wstring all;
  for (const auto& r : roots) {
    all += r;
    all += L'\0';
  }
  return win32_detail::CopyToBuffer(all, size, buffer);
}

LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, DWORD, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  // Only HKEY_CURRENT_USER with the exact Run path opens; the comparison is case-sensitive.
  if (root != HKEY_CURRENT_USER || !subKey || std::wcscmp(subKey, kRunKey) != 0) return ERROR_FILE_NOT_FOUND;
  // Without a config folder there is nowhere to keep autostart files, so the key cannot be opened.
  if (ConfigHome().empty()) return ERROR_PATH_NOT_FOUND;
  *result = kRunHandle;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) { return key == kRunHandle ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  if (key != kRunHandle) return ERROR_INVALID_HANDLE;
  std::string file = AutostartFile(name);
  bool found = false;
  std::string exec = file.empty() ? std::string() : ReadExec(file, &found);
  if (!found) return ERROR_FILE_NOT_FOUND;
  std::wstring wide = NativePathToWide(exec.c_str());
  // The size is in bytes and has no terminator: an Exec of abc is 3 * sizeof(WCHAR).
  DWORD bytes = static_cast<DWORD>(wide.size() * sizeof(WCHAR));
  if (type) *type = REG_SZ;
  // Null data is a size query and succeeds; a missing or too small size gives ERROR_MORE_DATA with
  // the needed size.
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
  // Only string values are accepted; null data is allowed only with a zero size.
  if (type != REG_SZ || (!data && size)) return ERROR_INVALID_PARAMETER;
  std::string file = AutostartFile(name);
  if (file.empty()) return ERROR_INVALID_NAME;
  // size is in bytes, so a trailing odd byte is dropped; a terminator inside the data ends the
  // text at c_str(), so the command is split only up to it.
  std::wstring command(size / sizeof(WCHAR), L'\0');
  if (!command.empty()) std::memcpy(command.data(), data, command.size() * sizeof(WCHAR));
  std::vector<std::wstring> argv = SplitCommandLine(command.c_str());
  // A value with no words cannot make an Exec line.
  if (argv.empty()) return ERROR_INVALID_PARAMETER;
  std::string body = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(WidePathToNative(name)) +
                     "\nExec=" + ExecLine(argv) + "\nX-GNOME-Autostart-enabled=true\n";
  // The autostart folder is created first; its errno becomes the Windows error.
  if (!EnsureFolder(file.substr(0, file.rfind('/')))) return static_cast<LONG>(Win32ErrorFromErrno(errno));
  return WriteDesktopFile(file, body) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  if (key != kRunHandle) return ERROR_INVALID_HANDLE;
  std::string file = AutostartFile(name);
  if (file.empty()) return ERROR_FILE_NOT_FOUND;
  // A value that was never set reports ERROR_FILE_NOT_FOUND.
  if (unlink(file.c_str()) == 0) return ERROR_SUCCESS;
  return errno == ENOENT ? ERROR_FILE_NOT_FOUND : static_cast<LONG>(Win32ErrorFromErrno(errno));
}

BOOL Win32WriteShellLink(LPCWSTR linkPath, LPCWSTR target, LPCWSTR workDir, LPCWSTR arguments,
                         LPCWSTR description, LPCWSTR iconPath, int) {
  if (!linkPath || !*linkPath || !target || !*target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The target is the first Exec word, followed by the arguments split as a command line.
  std::vector<std::wstring> argv{target};
  for (auto& a : SplitCommandLine(arguments)) argv.push_back(a);
  std::wstring name = target;
  size_t slash = name.rfind(L'/');
  // Name is the target's last path component, e.g. /usr/bin/tool gives tool.
  if (slash != std::wstring::npos) name = name.substr(slash + 1);
  std::string body = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(WidePathToNative(name.c_str())) +
                     "\nExec=" + ExecLine(argv) + "\n";
  // Path, Comment and Icon keys are written only for non-empty inputs; the last parameter is
  // ignored.
  if (workDir && *workDir) body += "Path=" + EscapeValue(WidePathToNative(workDir)) + "\n";
  if (description && *description) body += "Comment=" + EscapeValue(WidePathToNative(description)) + "\n";
  if (iconPath && *iconPath) body += "Icon=" + EscapeValue(WidePathToNative(iconPath)) + "\n";
  // The file goes to linkPath as given, whatever its extension.
  if (!WriteDesktopFile(WidePathToNative(linkPath), body)) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL ExitWindowsEx(UINT flags, DWORD) {
  std::vector<std::string> argv;
  bool force = (flags & EWX_FORCE) != 0;
  // The low two bits choose the action; the remaining value they can hold is rejected.
  switch (flags & 0x3) {
    case EWX_LOGOFF: {
      // Logoff ends the session named by XDG_SESSION_ID and fails as unsupported without it.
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
  // Failing to start the program is reported as ERROR_FILE_NOT_FOUND.
  if (!Win32StartProgram(argv, std::string())) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

// The usual pseudo handle -1 for the current process.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

// Every call hands out a new TokenObject regardless of process or access.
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
  // Clears the last error, since Windows callers read it to tell full from partial success; no
  // privilege is changed.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Administrator means an effective user id of root.
BOOL IsUserAnAdmin() { return geteuid() == 0; }

BOOL IsWow64Process(HANDLE, BOOL* wow64) {
  // Always reports a native process.
  if (!wow64) return FALSE;
  *wow64 = FALSE;
  return TRUE;
}

BOOL InternetGetConnectedState(DWORD* flags, DWORD) {
  // Connected when either routing table has a live default route, IPv4 read first; LAN and
  // configured flags are reported when up.
  bool up = HasDefaultRoute(SystemFile(g_routes), false) || HasDefaultRoute(SystemFile(g_routes6), true);
  if (flags) *flags = up ? (INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED) : INTERNET_CONNECTION_OFFLINE;
  return up ? TRUE : FALSE;
}
