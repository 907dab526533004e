#include "win32/shell.h"
#include "win32/win32_testing.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <mutex>
#include <thread>

#include "win32/chars.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"

extern char** environ;

namespace {

std::mutex g_launcherMutex;
ShellLauncher g_launcher;

HINSTANCE Result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// Starts the program detached from us; a thread reaps it so no zombie stays.
bool SpawnDetached(const std::vector<std::string>& argv, const std::string& workDir) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  pid_t pid = 0;
  int rc = argv[0].find('/') == std::string::npos
               ? posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ)
               : posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    errno = rc;
    return false;
  }
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

bool Launch(const std::vector<std::string>& argv, const std::string& workDir) {
  ShellLauncher launcher;
  {
    std::lock_guard<std::mutex> lock(g_launcherMutex);
    launcher = g_launcher;
  }
  return launcher ? launcher(argv, workDir) : SpawnDetached(argv, workDir);
}

// "scheme:" at the start (RFC 3986 letters), as opposed to a file path.
bool HasScheme(const std::wstring& s, std::wstring& scheme) {
  size_t i = 0;
  while (i < s.size() && (std::iswalnum(s[i]) || s[i] == L'+' || s[i] == L'-' || s[i] == L'.')) ++i;
  if (i < 2 || i >= s.size() || s[i] != L':' || !std::iswalpha(s[0])) return false;
  scheme = s.substr(0, i);
  for (auto& c : scheme) c = ToLowerWide(c);
  return true;
}

bool IsVerb(LPCWSTR op, const wchar_t* verb) { return op && lstrcmpiW(op, verb) == 0; }

}  // namespace

// Only our own programs are ever started: a file with its run bit set is not
// a program to run (every file on a FAT or NTFS mount has it).
std::string OwnProgramPath(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return {};
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  const std::string real = resolved;
  free(resolved);
  // The program folder comes resolved from /proc/self/exe.
  const std::string folder = ProgramFolder();
  const bool ours =
      !folder.empty() && real.rfind('/') == folder.size() && real.compare(0, folder.size(), folder) == 0;
  return ours ? real : std::string();
}

bool Win32StartProgram(const std::vector<std::string>& argv, const std::string& workDir) {
  return !argv.empty() && Launch(argv, workDir);
}

void SetShellLauncher(ShellLauncher launcher) {
  std::lock_guard<std::mutex> lock(g_launcherMutex);
  g_launcher = std::move(launcher);
}

std::vector<std::wstring> SplitCommandLine(LPCWSTR parameters) {
  std::vector<std::wstring> out;
  if (!parameters) return out;
  const wchar_t* p = parameters;
  for (;;) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) break;
    std::wstring arg;
    bool quoted = false;
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p) {
      if (*p == L'\\') {
        size_t n = 0;
        while (p[n] == L'\\') ++n;
        if (p[n] == L'"') {
          arg.append(n / 2, L'\\');
          p += n;
          if (n % 2) {
            arg += L'"';  // escaped quote
            continue;
          }
          --p;  // let the quote below toggle
          continue;
        }
        arg.append(n, L'\\');
        p += n - 1;
      } else if (*p == L'"') {
        if (quoted && p[1] == L'"') {
          arg += L'"';  // "" inside quotes is a literal quote
          ++p;
        } else {
          quoted = !quoted;
        }
      } else {
        arg += *p;
      }
    }
    out.push_back(arg);
  }
  return out;
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT) {
  bool open = !operation || !*operation || IsVerb(operation, L"open");
  bool explore = IsVerb(operation, L"explore");
  if (!open && !explore) {
    // No elevation or other verbs on this system.
    SetLastError(ERROR_NOT_SUPPORTED);
    return Result(SE_ERR_NOASSOC);
  }
  if (!file || !*file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return Result(SE_ERR_FNF);
  }
  std::wstring target = file;
  std::wstring scheme;
  if (HasScheme(target, scheme)) {
    // Addresses may come from settings or a server: only web pages open.
    if (scheme != L"http" && scheme != L"https") {
      SetLastError(ERROR_ACCESS_DENIED);
      return Result(SE_ERR_ACCESSDENIED);
    }
    if (!Launch({"xdg-open", WidePathToNative(target.c_str())}, {})) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return Result(SE_ERR_NOASSOC);
    }
    return Result(42);
  }

  // A program is named as on Windows, "name.exe"; ours are the files without
  // the extension (the rule that turns "name.dll" into "name.so").
  if (target.size() > 4 && lstrcmpiW(target.c_str() + target.size() - 4, L".exe") == 0)
    target.resize(target.size() - 4);
  std::string dir = directory ? WidePathToNative(directory) : std::string();
  std::string path = WidePathToNative(target.c_str());
  if (path.empty()) return Result(SE_ERR_FNF);
  if (path[0] != '/') {
    // Relative names resolve against the given folder, else the current one;
    // an absolute path also keeps xdg-open from reading it as an option.
    std::string cwd = dir;
    if (cwd.empty()) {
      DWORD need = GetCurrentDirectoryW(0, nullptr);
      std::wstring base(need, L'\0');
      DWORD n = need ? GetCurrentDirectoryW(need, base.data()) : 0;
      if (n == 0 || n >= need) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return Result(SE_ERR_PNF);  // never resolve against the root instead
      }
      base.resize(n);
      cwd = WidePathToNative(base.c_str());
    }
    path = cwd + "/" + path;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Win32ErrorFromErrno(errno));
    return Result(errno == ENOTDIR ? SE_ERR_PNF : SE_ERR_FNF);
  }
  std::vector<std::string> argv;
  const std::string program = open ? OwnProgramPath(path) : std::string();
  if (!program.empty()) {
    argv.push_back(program);
    for (const auto& a : SplitCommandLine(parameters)) argv.push_back(WidePathToNative(a.c_str()));
  } else {
    argv = {"xdg-open", path};
  }
  if (!Launch(argv, dir)) {
    int err = errno;
    SetLastError(Win32ErrorFromErrno(err));
    return Result(err == ENOENT ? SE_ERR_FNF : err == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_NOASSOC);
  }
  return Result(42);
}
