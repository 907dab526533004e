/*
 * Maps DLL loading onto dlopen, dlsym and dlclose. A module name becomes a shared-object path
 * under the running program's folder. The HMODULE is the dlopen handle itself, which
 * GetProcAddress and FreeLibrary use directly.
 */
#include "win32/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "win32/errors.h"
#include "win32/files.h"

namespace {

// Lowers only ASCII capitals in s, so the suffix must already be lower case; "A.DLL" matches
// ".dll".
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::char_traits<char>::length(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[s.size() - n + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (a != suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::string ProgramFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  // readlink does not terminate buf, so n bounds the copy. A failed readlink, or an executable
  // directly under /, gives an empty string.
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::string ModuleFileFor(LPCWSTR name) {
  std::string file = WidePathToNative(name);
  if (file.empty()) return {};
  // "Foo.DLL" becomes "Foo.so", "bar" becomes "bar.so" and "x.so" is kept; a relative result such
  // as "plugins/x.so" is then joined to the program folder.
  if (EndsWithNoCase(file, ".dll")) file.replace(file.size() - 4, 4, ".so");
  else if (!EndsWithNoCase(file, ".so")) file += ".so";
  // Never search the library path: a bare name is the program folder's.
  if (file[0] != '/') {
    std::string folder = ProgramFolder();
    if (folder.empty()) return {};  // unknown program folder: never the root
    file = folder + "/" + file;
  }
  return file;
}

HMODULE LoadLibraryW(LPCWSTR name) {
  std::string file = ModuleFileFor(name);
  if (file.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Clears any pending error text before the lookup.
  dlerror();
  void* sym = dlsym(module, name);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return dlclose(module) == 0 ? TRUE : FALSE;
}
