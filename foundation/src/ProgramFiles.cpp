#include "foundation/ProgramFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "foundation/FileNames.h"
#include "foundation/PathUtil.h"
#include "foundation/ProgramPaths.h"
#include "win32/files.h"
#include "win32/folders.h"
#include "win32/volumes.h"

using SOUI::SStringW;

namespace {

SStringW ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) ? SStringW(path) : SStringW();
}

}  // namespace

wchar_t* GetAppDirToBuffer(wchar_t (&buffer)[MAX_PATH]) {
  buffer[0] = L'\0';
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    buffer[0] = L'\0';  // a cut path names another folder
    return buffer;
  }
  wchar_t* slash = std::wcsrchr(buffer, L'/');
  if (slash) *slash = L'\0';
  return buffer;
}

SStringW GetAppDir() {
  wchar_t buffer[MAX_PATH];
  return GetAppDirToBuffer(buffer);
}

bool SetCurrentDirToAppDir() {
  SStringW dir = GetAppDir();
  return !dir.IsEmpty() && SetCurrentDirectoryW(dir + L"/");
}

void SetCurrentDirToDataDir() {
  SStringW data = GetDataDir();
  if (!data.IsEmpty()) SetCurrentDirectoryW(data);
}

void GetDesktopDir(wchar_t (&buffer)[MAX_PATH]) {
  wchar_t path[MAX_PATH] = {};
  if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, FALSE)) std::wmemcpy(buffer, path, MAX_PATH);
}

SStringW GetVideosDir() { return ShellFolder(CSIDL_MYVIDEO); }
SStringW GetFontsDir() { return ShellFolder(CSIDL_FONTS); }

SStringW GetUiFontPath() {
  SStringW fonts = GetFontsDir();
  SStringW ttf = fonts + L"/msyh.ttf";
  return PathFileExistsW(ttf) ? ttf : fonts + L"/msyh.ttc";
}

SStringW GetAppConfigIniPath() { return GetAppDir() + L"/" + L"config.ini"; }

SStringW MakeLogFilePath() {
  SStringW log = GetLogDir();
  if (log.IsEmpty()) return log;
  time_t now = std::time(nullptr);
  struct tm t;
  gmtime_r(&now, &t);
  log.AppendFormat(L"%02d%02d%02d%02d%02d%02d.log", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                   t.tm_sec);
  return log;
}

void WriteLogFile(const std::string& bytes) {
  SStringW path = MakeLogFilePath();
  if (path.IsEmpty()) return;
  FILE* f = std::fopen(WidePathToNative(path).c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

uint32_t GetFileSizeByFind(const SStringW& path) {
  // Exactly the named file: a listing would take "*" and "?" as wildcards and
  // match without regard to case, and report another file's size.
  struct stat st;
  if (path.IsEmpty() || stat(WidePathToNative(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint32_t>(st.st_size);
}

uint64_t GetDiskFreeBytes(const SStringW& folder) {
  ULONGLONG totalFree = 0;
  return GetDiskFreeSpaceExW(folder, nullptr, nullptr, &totalFree) ? totalFree : 0;
}

bool MoveFileReplace(const SStringW& source, const SStringW& target) {
  if (source.IsEmpty() || target.IsEmpty()) return false;
  const std::string from = WidePathToNative(source), to = WidePathToNative(target);
  struct stat src, dst;
  if (stat(from.c_str(), &src) != 0 || !S_ISREG(src.st_mode)) return false;
  // The same file by another name (a spelling, a folder link, a hard link) is
  // in place already; copying it over itself and deleting the source would lose it.
  if (stat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return true;
  // On one file system the file itself takes the target's place in one step.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  // Across file systems the target stays whole until a complete copy replaces it.
  SStringW part = MakeUniqueFilePathWithSuffix(target + L".part", L"");
  if (!CopyFileW(source, part, TRUE)) return false;
  if (std::rename(WidePathToNative(part).c_str(), to.c_str()) != 0) {
    DeleteFileW(part);
    return false;
  }
  return DeleteFileW(source) != FALSE;
}

bool CreateDirWithParent(const SStringW& folder) {
  if (PathFileExistsW(folder)) return true;
  if (CreateDirectoryW(folder, nullptr)) return true;
  int slash = folder.ReverseFind(L'/');
  if (slash <= 0) return false;
  SStringW parent = folder.Left(slash);
  if (PathFileExistsW(parent)) return false;
  if (!CreateDirectoryW(parent, nullptr)) return false;
  return CreateDirectoryW(folder, nullptr) != FALSE;
}

SStringW MakeUniqueAudioPath(const SStringW& path, bool useSuffix) {
  return MakeUniqueFilePathWithSuffix(path, useSuffix ? L"_qvAudio" : L"");
}
