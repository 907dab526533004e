/*
 * Resolves Windows special-folder requests, given by CSIDL or known-folder id, to XDG locations
 * under the user's home, optionally creating them, and returns them as wide strings. Environment
 * values count only when absolute and not the root. The desktop, documents, pictures, videos and
 * downloads come from user-dirs.dirs in the config home, with a home-relative default. Paths from
 * SHGetKnownFolderPath and SHGetSpecialFolderLocation are allocated by CoTaskCopy and are freed
 * with CoTaskMemFree or ILFree.
 */
#include "win32/folders.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "text_out.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "xdg_folders.h"

// Compared by value in FolderFor, and any id not listed there makes SHGetKnownFolderPath return
// E_FAIL.
const KNOWNFOLDERID FOLDERID_LocalAppData = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
const KNOWNFOLDERID FOLDERID_RoamingAppData = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
const KNOWNFOLDERID FOLDERID_Downloads = {0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};
const KNOWNFOLDERID FOLDERID_Desktop = {0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
const KNOWNFOLDERID FOLDERID_Documents = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
const KNOWNFOLDERID FOLDERID_Pictures = {0x33E28130, 0x4E1E, 0x4676, {0x83, 0x5A, 0x98, 0x39, 0x5C, 0x3B, 0xC3, 0xBB}};
const KNOWNFOLDERID FOLDERID_Videos = {0x18989B1D, 0x99B5, 0x455B, {0x84, 0x1C, 0xAB, 0x7C, 0x74, 0xE4, 0xDD, 0xFC}};
const KNOWNFOLDERID FOLDERID_Fonts = {0xFD228CB7, 0xAE11, 0x4AE3, {0x86, 0x4C, 0x16, 0xF3, 0x91, 0x0A, 0xB8, 0xFE}};

// An item list here is just the wide path, so SHGetPathFromIDListW reads it back directly.
struct ITEMIDLIST {
  wchar_t path[1];  // zero-terminated, allocated to size
};

using win32_detail::CoTaskCopy;
using win32_detail::ConfigHome;
using win32_detail::EnsureFolder;

namespace {

// An environment path counts only when absolute and not the root itself.
std::string EnvFolder(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return {};
  std::string s = v;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s == "/" ? std::string() : s;
}

std::string Home() { return EnvFolder("HOME"); }

std::string DataHome() {
  std::string d = EnvFolder("XDG_DATA_HOME");
  if (!d.empty()) return d;
  std::string h = Home();
  return h.empty() ? std::string() : h + "/.local/share";
}

// One entry of user-dirs.dirs (XDG_<key>_DIR="$HOME/..." or an absolute
// path), else home + "/" + fallback.
std::string UserDir(const char* key, const char* fallback) {
  std::string home = Home();
  if (home.empty()) return {};
  std::string config = ConfigHome();
  std::ifstream in(config + "/user-dirs.dirs");
  std::string prefix = std::string("XDG_") + key + "_DIR=";
  for (std::string line; std::getline(in, line);) {
    // A line matches only when the key starts at its first character.
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string v = line.substr(prefix.size());
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
    v = v.substr(1, v.size() - 2);
    // $HOME is replaced by the home folder, so $HOME/Music becomes home + /Music; any other value
    // must be absolute. A value that trims to the root is ignored and the next line is tried.
    if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
    else if (v.empty() || v[0] != '/') continue;
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    if (v == "/") continue;
    return v;
  }
  // Also reached when the file is missing or no line qualifies.
  return home + "/" + fallback;
}

std::string FolderFor(int csidl) {
  // Only the low byte selects the folder, so flags such as CSIDL_FLAG_CREATE ORed in by callers
  // are ignored here.
  switch (csidl & 0xff) {
    case CSIDL_LOCAL_APPDATA: return DataHome();
    case CSIDL_APPDATA: return ConfigHome();
    case CSIDL_DESKTOP: return UserDir("DESKTOP", "Desktop");
    case CSIDL_PERSONAL: return UserDir("DOCUMENTS", "Documents");
    case CSIDL_MYPICTURES: return UserDir("PICTURES", "Pictures");
    case CSIDL_MYVIDEO: return UserDir("VIDEOS", "Videos");
    case CSIDL_FONTS: {
      std::string d = DataHome();
      // An empty data home stays empty rather than becoming /fonts.
      return d.empty() ? d : d + "/fonts";
    }
    default: return {};
  }
}

std::string FolderFor(REFKNOWNFOLDERID id) {
  if (id == FOLDERID_LocalAppData) return FolderFor(CSIDL_LOCAL_APPDATA);
  if (id == FOLDERID_RoamingAppData) return FolderFor(CSIDL_APPDATA);
  // Downloads has no CSIDL case here, so it is looked up directly.
  if (id == FOLDERID_Downloads) return UserDir("DOWNLOAD", "Downloads");
  if (id == FOLDERID_Desktop) return FolderFor(CSIDL_DESKTOP);
  if (id == FOLDERID_Documents) return FolderFor(CSIDL_PERSONAL);
  if (id == FOLDERID_Pictures) return FolderFor(CSIDL_MYPICTURES);
  if (id == FOLDERID_Videos) return FolderFor(CSIDL_MYVIDEO);
  if (id == FOLDERID_Fonts) return FolderFor(CSIDL_FONTS);
  return {};
}

HRESULT CopyToPathBuffer(const std::string& folder, LPWSTR path) {
  std::wstring wide = NativePathToWide(folder.c_str());
  // Fails when conversion yields nothing or when the path and its terminator exceed MAX_PATH
  // characters.
  if (wide.empty()) return E_FAIL;
  if (wide.size() >= MAX_PATH) return E_FAIL;
  std::wmemcpy(path, wide.c_str(), wide.size() + 1);
  return S_OK;
}

}  // namespace

std::string win32_detail::ConfigHome() {
  std::string d = EnvFolder("XDG_CONFIG_HOME");
  if (!d.empty()) return d;
  std::string h = Home();
  return h.empty() ? std::string() : h + "/.config";
}

bool win32_detail::EnsureFolder(const std::string& path, mode_t mode) {
  // Creates each prefix that ends before a slash and then the whole path, so /a/b/c tries /a, /a/b
  // and /a/b/c. Parts that already exist are accepted.
  for (size_t pos = 1; pos != std::string::npos;) {
    pos = path.find('/', pos + 1);
    std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Never asks malloc for zero bytes, so a null result means the allocation failed.
void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(void* memory) { std::free(memory); }

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE, PWSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  std::string folder = FolderFor(id);
  if (folder.empty()) return E_FAIL;
  if ((flags & KF_FLAG_CREATE) && !EnsureFolder(folder)) return E_FAIL;
  std::wstring wide = NativePathToWide(folder.c_str());
  if (wide.empty()) return E_FAIL;
  *path = CoTaskCopy(wide);
  return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  std::string folder = FolderFor(csidl);
  if (folder.empty()) return E_FAIL;
  if ((csidl & CSIDL_FLAG_CREATE) && !EnsureFolder(folder)) return E_FAIL;
  return CopyToPathBuffer(folder, path);
}

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create) {
  // create is expressed as CSIDL_FLAG_CREATE, which FolderFor masks off and SHGetFolderPathW acts
  // on.
  return SUCCEEDED(SHGetFolderPathW(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path)) ? TRUE : FALSE;
}

HRESULT SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  std::string folder = FolderFor(csidl);
  // An unknown csidl gives an empty folder and so E_FAIL, and this call never creates the folder.
  std::wstring wide = NativePathToWide(folder.c_str());
  if (wide.empty()) return E_FAIL;
  *list = reinterpret_cast<LPITEMIDLIST>(CoTaskCopy(wide));
  return *list ? S_OK : E_OUTOFMEMORY;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path) {
  if (!list || !path) return FALSE;
  size_t n = std::wcslen(list->path);
  // An empty or over-long path fails and leaves path as an empty string.
  if (n == 0 || n >= MAX_PATH) {
    path[0] = L'\0';
    return FALSE;
  }
  std::wmemcpy(path, list->path, n + 1);
  return TRUE;
}

void ILFree(LPITEMIDLIST list) { CoTaskMemFree(list); }
