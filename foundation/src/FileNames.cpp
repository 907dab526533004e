#include "foundation/FileNames.h"

#include <climits>
#include <mutex>

#include "win32/files.h"

using SOUI::SStringW;

namespace {

std::mutex g_uniqueNameMutex;

SStringW FileName(const SStringW& path) { return path.Mid(path.ReverseFind(L'/') + 1); }

}  // namespace

SStringW GetFileDir(const SStringW& path) {
  int slash = path.ReverseFind(L'/');
  return slash < 0 ? SStringW() : path.Left(slash + 1);
}

SStringW GetFileBaseName(const SStringW& path) {
  SStringW name = FileName(path);
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? name : name.Left(dot);
}

SStringW GetFileExt(const SStringW& path) {
  SStringW name = FileName(path);
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? SStringW() : name.Mid(dot + 1);
}

SStringW MakeUniqueFilePath(const SStringW& path, bool useSuffix) {
  std::lock_guard<std::mutex> lock(g_uniqueNameMutex);
  return MakeUniqueFilePathWithSuffix(path, useSuffix ? L"_convert" : L"");
}

SStringW MakeUniqueFilePathWithSuffix(const SStringW& path, const SStringW& suffix) {
  if (!PathFileExistsW(path)) return path;
  const SStringW dir = GetFileDir(path);
  const SStringW stem = GetFileBaseName(path) + suffix;
  const SStringW ext = GetFileExt(path);
  // A name without extension gets no trailing dot.
  const SStringW dotExt = ext.IsEmpty() ? SStringW() : L"." + ext;
  SStringW candidate = dir + stem + dotExt;
  for (int number = 0; PathFileExistsW(candidate); ++number) {
    candidate = dir + stem;
    candidate.AppendFormat(L"(%d)", number);
    candidate += dotExt;
    if (number == INT_MAX - 2) break;  // the last number is taken untested
  }
  return candidate;
}

bool DeleteFilesInDir(const SStringW& folder) {
  // Without the trailing separator "folder*" would list the parent, and an
  // empty text (no data folder) the current one: delete nothing then.
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'/') return true;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"*", &data);
  if (find == INVALID_HANDLE_VALUE) return true;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    SStringW entry = folder + data.cFileName;
    // The listing does not follow links; a link to a folder counts as a
    // folder here, as it does on Windows, and stays.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && PathIsDirectoryW(entry)) continue;
    DeleteFileW(entry);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}
