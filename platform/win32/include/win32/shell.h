// ShellExecuteW over xdg-open and direct program starts. Nothing goes
// through a shell: programs get an argument vector.
//   URL            only http and https, handed to xdg-open
//   folder, file   xdg-open (verbs "open", "explore" and none)
//   own program    a program in the program folder, verb "open": started with
//                  the parameters split as Windows splits them; any other
//                  file goes to xdg-open, run bit or not; "name.exe" names
//                  the file "name"
// Result > 32 on success; SE_ERR_FNF (2) when the file does not exist.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand);

// Splits a parameters text the way Windows programs split their command line
// (blanks separate, double quotes group, backslashes escape quotes).
std::vector<std::wstring> SplitCommandLine(LPCWSTR parameters);

// The resolved path of `path` when it is one of our own programs (a regular
// file with its run bit, resolving into the program folder itself), else empty.
std::string OwnProgramPath(const std::string& path);
// Starts a program by argument vector through the same launcher (never a shell).
bool Win32StartProgram(const std::vector<std::string>& argv, const std::string& workDir);
