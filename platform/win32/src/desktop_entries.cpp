/*
 * Writes a program shortcut as a .desktop file. The target and its split arguments become the Exec
 * line, and each argument is quoted by the Exec rules before the whole line gets the string
 * escapes. The file is written atomically, and an errno failure becomes the thread's last error.
 * ReadDesktopExec reads the raw Exec value back.
 */
#include "win32/desktop_entries.h"

#include <fstream>
#include <string>
#include <vector>

#include "atomicfile/WriteFileAtomically.h"
#include "desktop_entry.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/shell.h"

namespace win32_detail {

// Only \n, \t, \r and backslash change. For example, a\b becomes a\\b.
std::string EscapeDesktopValue(const std::string& s) {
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

namespace {

// One Exec argument of a .desktop file, in the Exec key's own quoting (the
// key file's string escapes come on top, for the whole line).
std::string QuoteExecArg(const std::string& arg) {
  // An argument needs quoting when it is empty, has a reserved character, or has a control byte.
  // An empty argument becomes "".
  bool plain = !arg.empty() && arg.find_first_of(" \t\n\r\"'\\><~|&;$*?#()`%=") == std::string::npos;
  for (unsigned char c : arg) plain = plain && c >= 0x20 && c != 0x7F;
  if (plain) return arg;
  std::string out = "\"";
  for (char c : arg) {
    // Inside quotes, " ` $ and backslash get a backslash and % is doubled. For example, 50% off
    // becomes "50%% off", and the line escape later doubles every backslash again.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string DesktopExecLine(const std::vector<std::wstring>& argv) {
  std::string exec;
  for (const auto& a : argv) {
    if (!exec.empty()) exec += ' ';
    exec += QuoteExecArg(WidePathToNative(a.c_str()));
  }
  return EscapeDesktopValue(exec);
}

std::string ReadDesktopExec(const std::string& path, bool* found) {
  std::ifstream in(path);
  *found = static_cast<bool>(in);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  return {};
}

}  // namespace win32_detail

using win32_detail::DesktopExecLine;
using win32_detail::EscapeDesktopValue;

BOOL Win32WriteShellLink(LPCWSTR linkPath, LPCWSTR target, LPCWSTR workDir, LPCWSTR arguments,
                         LPCWSTR description, LPCWSTR iconPath, int) {
  if (!linkPath || !*linkPath || !target || !*target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::wstring> argv{target};
  for (auto& a : SplitCommandLine(arguments)) argv.push_back(a);
  std::wstring name = target;
  // Name is the part of the target after its last slash, or the whole target when it has no slash.
  size_t slash = name.rfind(L'/');
  if (slash != std::wstring::npos) name = name.substr(slash + 1);
  std::string body = "[Desktop Entry]\nType=Application\nName=" + EscapeDesktopValue(WidePathToNative(name.c_str())) +
                     "\nExec=" + DesktopExecLine(argv) + "\n";
  if (workDir && *workDir) body += "Path=" + EscapeDesktopValue(WidePathToNative(workDir)) + "\n";
  if (description && *description) body += "Comment=" + EscapeDesktopValue(WidePathToNative(description)) + "\n";
  if (iconPath && *iconPath) body += "Icon=" + EscapeDesktopValue(WidePathToNative(iconPath)) + "\n";
  const atomicfile::WriteResult written =
      atomicfile::WriteFileAtomically(WidePathToNative(linkPath), body.data(), body.size());
  if (written.Failed()) {
    SetLastError(Win32ErrorFromErrno(written.error));
    return FALSE;
  }
  return TRUE;
}
