// Desktop-entry values as written, and the Exec line read back, shared by the
// shortcuts and the autostart values (both are .desktop files).
#pragma once

#include <string>
#include <vector>

namespace win32_detail {

// Desktop-entry strings escape \n, \t, \r and backslashes.
std::string EscapeDesktopValue(const std::string& s);

// The Exec value as written in the file: the quoted arguments, then the
// string escapes every desktop-entry value has (so a backslash of the quoting
// is written twice and a line break as \n).
std::string DesktopExecLine(const std::vector<std::wstring>& argv);

// The Exec value as it stands in the file; *found tells whether the file opened.
std::string ReadDesktopExec(const std::string& path, bool* found);

}  // namespace win32_detail
