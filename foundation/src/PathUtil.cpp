#include "foundation/PathUtil.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/detail/utf8_codecvt_facet.hpp>
#include <boost/format.hpp>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <locale>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "foundation/TextConvert.h"
#include "foundation/TextUtil.h"
#include "win32/chars.h"
#include "win32/codepage.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/folders.h"
#include "win32/paths.h"
#include "win32/text_convert.h"

namespace {

bool IsSep(wchar_t c) { return c == L'/'; }

// Boost.Filesystem turns wide paths into file-system bytes with its imbued
// conversion: UTF-8, set once before the first use.
void UseUtf8Paths() {
  static std::once_flag once;
  std::call_once(once, [] {
    boost::filesystem::path::imbue(std::locale(std::locale(), new boost::filesystem::detail::utf8_codecvt_facet));
  });
}

// At start, whenever the path utilities are part of the program.
const bool kUtf8PathsAtStart = (UseUtf8Paths(), true);

// A MAX_PATH buffer filled by a Windows-style call: false when it did not fit.
template <class Call>
bool FillPathBuffer(std::wstring& out, Call call) {
  wchar_t buf[MAX_PATH] = {};
  DWORD n = call(buf);
  if (n == 0 || n >= MAX_PATH) return false;
  out.assign(buf, n);
  return true;
}

std::string Native(const std::wstring& path) { return WidePathToNative(path.c_str()); }

bool ReadAllBytes(const std::wstring& path, std::string& bytes) {
  if (path.empty()) return false;
  return ReadRegularFile(Native(path).c_str(), [&bytes](size_t size) {
    bytes.resize(size);
    return static_cast<void*>(bytes.data());
  });
}

// GBK bytes to wide text, independent of the process locale.
bool DecodeGbk(const std::string& bytes, std::wstring& text) {
  text.clear();
  return CodePageToWide(936, bytes, text);
}

// The first free "<stem> (N)<ext>" beside the target, as a file manager names a copy.
std::wstring FreeNameBeside(const std::wstring& target) {
  std::wstring folder, stem = target, ext;
  size_t slash = target.rfind(L'/');
  if (slash != std::wstring::npos) {
    folder = target.substr(0, slash + 1);
    stem = target.substr(slash + 1);
  }
  size_t dot = stem.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) {
    ext = stem.substr(dot);
    stem.resize(dot);
  }
  for (int n = 2;; ++n) {
    std::wstring candidate = folder + stem + L" (" + std::to_wstring(n) + L")" + ext;
    if (!PathFileExistsW(candidate.c_str())) return candidate;
  }
}

enum class ShellOp { Move, Copy };

// True when `target` is the folder `source` itself or lies anywhere below it,
// however either is written (links, "." and "..", other spellings): each of
// the target's existing ancestors is compared by device and inode.
bool IsInFolderTree(const std::filesystem::path& source, const std::filesystem::path& target) {
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(source, ec))) return false;
  std::filesystem::path at = std::filesystem::weakly_canonical(std::filesystem::absolute(target, ec), ec);
  if (ec) return true;  // no safe answer: treat as inside
  for (;;) {
    std::error_code same;
    if (std::filesystem::equivalent(at, source, same)) return true;
    if (!at.has_relative_path()) return false;
    at = at.parent_path();
  }
}

bool ShellTransfer(ShellOp op, const std::wstring& from, const std::wstring& to, bool renameOnCollision) {
  if (from.empty() || to.empty() || !PathFileExistsW(from.c_str())) return false;
  std::wstring target = to;
  // A folder as the target receives the item under its own name.
  if (PathIsDirectoryW(to.c_str()) && !PathIsSame(from, to)) {
    PathAddTrailingSlash(target);
    target += PathGetFileName(from);
  }
  if (PathFileExistsW(target.c_str()) && renameOnCollision) target = FreeNameBeside(target);
  std::error_code ec;
  std::filesystem::path src(Native(from)), dst(Native(target));
  // A folder never goes into its own tree: a copy would copy its copy again
  // until the paths grow too long.
  if (IsInFolderTree(src, dst)) return false;
  if (op == ShellOp::Move) {
    std::filesystem::rename(src, dst, ec);  // replaces a file target in one step
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) return false;
    ec.clear();
  }
  auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks |
                 std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy(src, dst, options, ec);
  if (ec) return false;
  if (op == ShellOp::Move) std::filesystem::remove_all(src, ec);
  return !ec;
}

}  // namespace

// ---- Separators and comparison forms ----------------------------------------------

bool PathNormalize(std::wstring&) { return true; }

std::wstring PathRemoveTrailingSlash(std::wstring& path) {
  if (!path.empty() && IsSep(path.back())) path.pop_back();
  return path;
}

void PathAddTrailingSlash(std::wstring& path) {
  if (!path.empty() && !IsSep(path.back())) path += L'/';
}

void PathAddTrailingSeparator(std::wstring& path) { PathAddTrailingSlash(path); }

void PathToCompareForm(std::wstring& path) {
  std::locale global;
  for (wchar_t& c : path) c = std::tolower(c, global);
  if (!path.empty() && IsSep(path.back())) path.pop_back();
}

std::wstring PathToLower(const std::wstring& path) {
  std::wstring copy = path;
  if (!copy.empty()) CharLowerBuffW(copy.data(), static_cast<DWORD>(copy.size()));
  return copy;
}

bool PathIsSame(const std::wstring& a, const std::wstring& b) {
  std::wstring la = PathToLower(a), lb = PathToLower(b);
  return !la.empty() && la == lb;
}

// ---- Pieces --------------------------------------------------------------------------

bool PathSplit(const std::wstring& path, std::wstring& drive, std::wstring& folder, std::wstring& name,
               std::wstring& extension, std::wstring& lastFolder, std::wstring& driveFolder) {
  drive.clear();
  folder.clear();
  name.clear();
  extension.clear();
  lastFolder.clear();
  driveFolder.clear();
  std::wstring full;
  if (!PathGetFull(path, full)) return false;
  if (PathIsDirectoryW(full.c_str())) PathAddTrailingSeparator(full);
  drive = L"/";
  size_t slash = full.rfind(L'/');
  folder = full.substr(1, slash);  // after the root, up to and including the last '/'
  std::wstring file = full.substr(slash + 1);
  size_t dot = file.rfind(L'.');
  name = dot == std::wstring::npos ? file : file.substr(0, dot);
  extension = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
  if (!folder.empty()) {
    std::vector<std::wstring> parts;
    SplitString(parts, folder, L"/", true);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
      if (!it->empty()) {
        lastFolder = *it;
        break;
      }
  }
  driveFolder = drive + folder;
  return true;
}

std::wstring PathGetFileName(const std::wstring& path) {
  std::vector<wchar_t> buf(path.begin(), path.end());
  buf.push_back(L'\0');
  PathStripPathW(buf.data());
  return buf.data();
}

std::wstring PathGetExtension(const std::wstring& path) {
  if (path.empty()) return {};
  return PathFindExtensionW(path.c_str());
}

std::wstring PathChangeExtension(const std::wstring& path, const std::wstring& extension) {
  std::wstring drive, folder, name, ext, last, driveFolder;
  if (!PathSplit(path, drive, folder, name, ext, last, driveFolder)) return {};
  return driveFolder + name + extension;
}

std::wstring PathGetFolder(const std::wstring& path) {
  if (PathIsDirectoryW(path.c_str()) || path.size() < 4) return path;
  std::vector<wchar_t> buf(path.begin(), path.end());
  buf.push_back(L'\0');
  if (!PathRemoveFileSpecW(buf.data())) return {};
  std::wstring rest = buf.data();
  PathAddTrailingSeparator(rest);
  return rest;
}

std::wstring GetParentFolder(const std::wstring& path) {
  if (path.empty() || path == L"/") return path;  // the root is its own parent
  std::vector<wchar_t> buf(path.begin(), path.end());
  buf.push_back(L'\0');
  PathRemoveFileSpecW(buf.data());
  return buf.data();
}

namespace {

// The position of the last separator of the path without one trailing
// separator; npos when there is none.
size_t LastSeparator(const std::wstring& path, std::wstring& copy) {
  copy = path;
  if (!copy.empty() && IsSep(copy.back())) copy.pop_back();
  return copy.rfind(L'/');
}

}  // namespace

bool PathGetParentWithSep(const std::wstring& path, std::wstring& parent) {
  if (path.size() < 2) return false;
  std::wstring copy;
  size_t sep = LastSeparator(path, copy);
  if (sep == std::wstring::npos) return false;
  parent = copy.substr(0, sep + 1);
  return !parent.empty();
}

bool PathGetLastComponent(const std::wstring& path, std::wstring& name) {
  name.clear();
  if (path.size() < 2) return false;
  std::wstring copy;
  size_t sep = LastSeparator(path, copy);
  if (sep == std::wstring::npos || sep + 1 == copy.size()) return false;
  name = copy.substr(sep + 1);
  return !name.empty();
}

bool PathAppendName(int operation, const std::wstring& text, const std::wstring& path, std::wstring& result) {
  result.clear();
  try {
    UseUtf8Paths();
    std::wstring trimmed = path;
    while (!trimmed.empty() && IsSep(trimmed.back())) trimmed.pop_back();
    namespace fs = boost::filesystem;
    // Through the file system's bytes, so names that are not UTF-8 keep them.
    const auto native = [](const std::wstring& wide) {
      std::string bytes;
      if (!WidePathToNative(wide, bytes)) throw std::runtime_error("路径非法");
      return fs::path(bytes);
    };
    fs::path abs = fs::absolute(native(trimmed), fs::current_path());
    std::wstring stem = NativePathToWide(abs.stem().c_str()), ext = NativePathToWide(abs.extension().c_str());
    std::wstring newStem;
    switch (operation) {
      case 0: newStem = text + stem; break;
      case 1: newStem = stem + text; break;
      case 2: newStem = text + stem + text; break;
      default: throw std::runtime_error(boost::str(boost::format("未知路径操作类型,%d") % operation));
    }
    fs::path out = abs.parent_path() / native(newStem + ext);
    result = NativePathToWide(out.generic_string().c_str());
    return true;
  } catch (const std::exception& e) {
    result = L"PathAppendName->" + Exception2Unicode(e);
    return false;
  }
}

// ---- Well-known folders ---------------------------------------------------------------

bool PathGetFull(const std::wstring& path, std::wstring& full) {
  if (path.empty()) return false;
  return FillPathBuffer(full, [&](LPWSTR buf) { return GetFullPathNameW(path.c_str(), MAX_PATH, buf, nullptr); });
}

bool PathGetModuleFile(std::wstring& path) {
  return FillPathBuffer(path, [](LPWSTR buf) { return GetModuleFileNameW(nullptr, buf, MAX_PATH); });
}

bool PathGetModuleDir(std::wstring& folder) {
  std::wstring exe;
  if (!PathGetModuleFile(exe)) return false;
  size_t slash = exe.rfind(L'/');
  if (slash == std::wstring::npos) return false;
  folder = exe.substr(0, slash);
  PathAddTrailingSeparator(folder);
  return true;
}

namespace {

// A folder text from a MAX_PATH buffer with its separator; false when the
// separator would not fit.
bool FolderWithSeparator(std::wstring& folder, std::wstring text) {
  if (!text.empty() && !IsSep(text.back())) text += L'/';
  if (text.size() >= MAX_PATH) return false;
  folder = text;
  return true;
}

}  // namespace

bool PathGetCurrentDir(std::wstring& folder) {
  std::wstring text;
  if (!FillPathBuffer(text, [](LPWSTR buf) { return GetCurrentDirectoryW(MAX_PATH, buf); })) return false;
  return FolderWithSeparator(folder, text);
}

bool PathGetSystemDir(std::wstring& folder) {
  std::wstring text;
  if (!FillPathBuffer(text, [](LPWSTR buf) { return GetSystemDirectoryW(buf, MAX_PATH); })) return false;
  return FolderWithSeparator(folder, text);
}

std::wstring PathGetLocalAppDataDir() {
  LPITEMIDLIST list = nullptr;
  wchar_t buf[MAX_PATH] = {};
  std::wstring out;
  if (SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list) == S_OK && SHGetPathFromIDListW(list, buf)) {
    out = buf;
    PathAddTrailingSeparator(out);
  }
  ILFree(list);
  return out;
}

std::wstring PathGetTempDir() {
  std::wstring temp, longPath;
  if (!FillPathBuffer(temp, [](LPWSTR buf) { return GetTempPathW(MAX_PATH, buf); })) return {};
  if (!FillPathBuffer(longPath, [&](LPWSTR buf) { return GetLongPathNameW(temp.c_str(), buf, MAX_PATH); })) return {};
  return longPath;
}

// ---- Tests ------------------------------------------------------------------------------

bool PathIsExist(const std::wstring& path) { return PathFileExistsW(path.c_str()) != FALSE; }
bool PathIsDirectory(const std::wstring& path) { return PathIsDirectoryW(path.c_str()) != FALSE; }

bool PathIsPlainFile(const std::wstring& path) {
  // Pipes, devices and sockets are no plain files, whatever their attributes say.
  struct stat st;
  return !path.empty() && stat(Native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathIsReadOnly(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

bool PathCanOpenExclusive(const std::wstring& path) {
  if (path.empty()) return false;
  int fd = open(Native(path).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return ok;
}

int32_t GetFileSizeByPath(const std::wstring& path) {
  std::wstring full;
  if (path.empty() || !PathGetFull(path, full)) return -1;
  // Only a regular file has a size, and a look opens nothing: opening a
  // pipe would let a writer waiting for a reader go and break its write.
  struct stat st;
  if (stat(Native(full).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
}

// ---- Folders -----------------------------------------------------------------------------

bool CreateDirectoryRecursive(const std::wstring& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (!IsSep(path[i])) continue;
    std::wstring prefix = path.substr(0, i + 1);
    if (!PathFileExistsW(prefix.c_str())) CreateDirectoryW(prefix.c_str(), nullptr);
  }
  if (!PathFileExistsW(path.c_str())) CreateDirectoryW(path.c_str(), nullptr);
  return PathFileExistsW(path.c_str()) != FALSE;
}

int CreateDirectoryTree(const std::string& path) {
  // Under a UTF-8 code set the ANSI text is the file system's bytes as they are.
  return CreateDirectoryTree(GetACP() == CP_UTF8 ? NativePathToWide(path.c_str()) : Acsi2WideByte(path));
}

int CreateDirectoryTree(const std::wstring& path) {
  std::string copy;
  if (!WidePathToNative(path, copy)) return -1;
  if (PathIsDirectoryW(path.c_str())) return 0;
  while (!copy.empty() && copy.back() == '/') copy.pop_back();
  if (copy.empty()) return -1;
  // The root before a leading '/' always exists (on Windows an empty prefix failed).
  for (size_t i = 1; i < copy.size(); ++i) {
    if (copy[i] != '/') continue;
    std::string prefix = copy.substr(0, i);
    if (access(prefix.c_str(), F_OK) != 0 && mkdir(prefix.c_str(), 0777) != 0) return -1;
  }
  int r = mkdir(copy.c_str(), 0777);
  struct stat st;
  if (r != 0 && stat(copy.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) r = 0;
  return r == 0 ? 0 : -1;
}

namespace {

int ShellCreateResult(int code) {
  return (code == ERROR_SUCCESS || code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) ? 0 : -1;
}

}  // namespace

int CreateFileFolder(const std::wstring& path) {
  if (PathFileExistsW(path.c_str())) return 0;
  std::wstring drive, folder, name, ext, last, driveFolder;
  if (!PathSplit(path, drive, folder, name, ext, last, driveFolder)) return -1;
  return ShellCreateResult(SHCreateDirectoryExW(nullptr, driveFolder.c_str(), nullptr));
}

int CreateDirectoryShell(const std::wstring& folder) {
  return ShellCreateResult(SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr));
}

bool EmptyDirectory(const std::wstring& folder, bool removeSubfolders) {
  if (folder.empty()) return false;  // never the current folder
  std::wstring base = folder;
  PathAddTrailingSlash(base);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((base + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return true;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring entry = base + name;
    // The listing never reports a link as a folder: links are removed, not followed.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      EmptyDirectory(entry, removeSubfolders);
      if (removeSubfolders) RemoveDirectoryW(entry.c_str());
    } else {
      DeleteFileW(entry.c_str());
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

bool DeleteDirectory(const std::wstring& folder, bool removeSubfolders) {
  if (!EmptyDirectory(folder, removeSubfolders)) return false;
  return RemoveDirectoryW(folder.c_str()) != FALSE;
}

// ---- Files ----------------------------------------------------------------------------------

bool WriteDataToFile(const void* data, uint64_t bytes, const std::wstring& path) {
  if (path.empty() || !data || bytes == 0) return false;
  int fd = open(Native(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  uint64_t done = 0;
  while (done < bytes) {
    ssize_t w = write(fd, p + done, static_cast<size_t>(bytes - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<uint64_t>(w);
  }
  bool closed = close(fd) == 0;
  return done == bytes && closed;
}

bool ReadUnicodeFile(std::wstring& text, const std::wstring& path) {
  text.clear();
  std::string bytes;
  if (!ReadAllBytes(path, bytes)) return false;
  // Pieces of 259 code units, each taken up to its first zero unit.
  const size_t kPieceUnits = 259;
  std::u16string units;
  for (size_t start = 0; start < bytes.size(); start += kPieceUnits * 2) {
    size_t end = std::min(bytes.size(), start + kPieceUnits * 2);
    for (size_t i = start; i + 1 < end; i += 2) {
      char16_t u = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
      if (u == 0) break;
      units += u;
    }
  }
  text = Utf16ToWide(units);
  return true;
}

bool ReadTextFile(std::wstring& text, const std::wstring& path) {
  text.clear();
  std::string bytes;
  if (!ReadAllBytes(path, bytes)) return false;
  return DecodeGbk(bytes, text);
}

bool ReadTextFileToBuffer(void* buffer, const std::wstring& path, uint64_t capacity) {
  std::string bytes;
  if (!buffer || !ReadAllBytes(path, bytes) || bytes.size() >= capacity) return false;
  std::wstring text;
  if (!DecodeGbk(bytes, text)) return false;
  std::u16string units = WideToUtf16(text);
  // A file of one-byte characters needs twice its size here.
  if (units.size() * 2 > capacity) return false;
  std::memcpy(buffer, units.data(), units.size() * 2);
  return true;
}

bool FileMove(const std::wstring& from, const std::wstring& to, bool renameOnCollision) {
  return ShellTransfer(ShellOp::Move, from, to, renameOnCollision);
}

bool FileCopy(const std::wstring& from, const std::wstring& to, bool renameOnCollision) {
  return ShellTransfer(ShellOp::Copy, from, to, renameOnCollision);
}

bool FileDelete(const std::wstring& path) {
  if (path.empty()) return false;
  // "link/" or "link/." would name the folder a link points to, and its
  // contents would go: the item is the path without them.
  std::wstring item = path;
  for (;;) {
    if (item.size() > 1 && IsSep(item.back())) item.pop_back();
    else if (item.size() > 2 && item.back() == L'.' && IsSep(item[item.size() - 2])) item.pop_back();
    else break;
  }
  std::error_code ec;
  std::filesystem::path p(Native(item));
  if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return false;
  std::filesystem::remove_all(p, ec);  // a link goes, its target stays
  return !ec;
}
