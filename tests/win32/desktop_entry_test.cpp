// Autostart values and shortcuts are desktop entries: their Exec lines are
// read back here the way GLib reads them when it starts an entry (the key
// file's string escapes, the field codes, then the shell-like quoting), so
// every path reaches the started program unchanged.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/test_support.h"

#include "win32/errors.h"
#include "win32/files.h"
#include "win32/desktop_entries.h"
#include "win32/run_key.h"

namespace {

using Argv = std::vector<std::string>;

// The argument vector a desktop launcher starts from the entry's Exec line,
// as GDesktopAppInfo builds it: "%%" is a percent sign, then the line is
// split with g_shell_parse_argv. Empty when the file or the line is refused.
Argv LaunchedArgv(const std::string& entryFile) {
  Argv out;
  GKeyFile* file = g_key_file_new();
  GError* error = nullptr;
  if (!g_key_file_load_from_file(file, entryFile.c_str(), G_KEY_FILE_NONE, &error)) {
    ADD_FAILURE() << "key file refused: " << error->message;
    g_error_free(error);
    g_key_file_free(file);
    return out;
  }
  // A value with an escape the key file does not know comes back with an error set.
  gchar* exec = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, &error);
  g_key_file_free(file);
  if (!exec || error) {
    ADD_FAILURE() << "Exec refused: " << (error ? error->message : "no Exec");
    if (error) g_error_free(error);
    g_free(exec);
    return out;
  }
  std::string expanded;
  for (const char* p = exec; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') ++p;
    expanded += *p;
  }
  g_free(exec);
  gint argc = 0;
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(expanded.c_str(), &argc, &argv, &error)) {
    ADD_FAILURE() << "Exec does not parse: " << error->message << "\n" << expanded;
    g_error_free(error);
    return out;
  }
  for (gint i = 0; i < argc; ++i) out.push_back(argv[i]);
  g_strfreev(argv);
  return out;
}

// A Windows command line that splits into exactly `argv`.
std::wstring WindowsCommandLine(const Argv& argv) {
  std::wstring line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += L' ';
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : NativePathToWide(arg.c_str())) {
      if (c == L'\\') {
        ++backslashes;
        line += c;
        continue;
      }
      if (c == L'"') line.append(backslashes + 1, L'\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes, L'\\');
    line += L'"';
  }
  return line;
}

// Paths with every character that the entry's two layers of quoting treat specially.
const std::vector<std::string> kAwkwardPaths = {
    "/opt/plain/Lumivex",
    "/opt/Lumi vex/Lumivex",
    "/opt/line\nbreak/Lumivex",
    "/opt/back\\slash/Lumivex",
    "/opt/trailing\\",
    "/opt/dollar$HOME/Lumivex",
    "/opt/quote\"d/Lumivex",
    "/opt/100%/Lumivex",
    "/opt/%f %u %%/Lumivex",
    "/opt/tick`s and 'single' and #hash/Lumivex",
    "/opt/tab\tcarriage\rreturn/Lumivex",
    "/opt/star*question?/Lumivex",
};

TEST(DesktopEntries, AutostartCommandsReachTheProgramUnchanged) {
  TempDir t;
  ScopedEnv config("XDG_CONFIG_HOME", t.path().c_str());
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                                         0, KEY_ALL_ACCESS, &key));
  for (const std::string& path : kAwkwardPaths) {
    const Argv argv = {path, "/autorun", path + "/arg"};
    const std::wstring command = WindowsCommandLine(argv);
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"Lumivex", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                            static_cast<DWORD>(command.size() * sizeof(WCHAR))));
    EXPECT_EQ(argv, LaunchedArgv(t.path() + "/autostart/Lumivex.desktop")) << path;
  }
  RegCloseKey(key);
}

TEST(DesktopEntries, ShortcutTargetsAndArgumentsReachTheProgramUnchanged) {
  TempDir t;
  const std::string link = t.path() + "/Lumivex.desktop";
  for (const std::string& path : kAwkwardPaths) {
    const std::wstring target = NativePathToWide(path.c_str());
    const std::wstring arguments = WindowsCommandLine({path, "/a=1"});
    ASSERT_TRUE(Win32WriteShellLink(NativePathToWide(link.c_str()).c_str(), target.c_str(), t.wpath().c_str(),
                                    arguments.c_str(), L"", L"", 0));
    EXPECT_EQ((Argv{path, path, "/a=1"}), LaunchedArgv(link)) << path;
  }
}

}  // namespace
