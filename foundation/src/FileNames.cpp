#include "foundation/FileNames.h"

#include <climits>
#include <mutex>

#include "win32/files.h"

using SOUI::SStringW;

namespace {

std::mutex g_uniqueNameMutex;

SStringW FileName(const SStringW& path) { return path.Mid(path.ReverseFind(L'/') + 1); }

// The longest folder entry name, in bytes of the file system's encoding.
constexpr size_t kMaxNameBytes = NAME_MAX;

// Text that names no file has no bytes here: it fails where it is used.
bool NameFits(const SStringW& name) { return WidePathToNative(name).size() <= kMaxNameBytes; }

// dir + stem + tail, the stem cut from its end a whole character at a time
// until the name fits the file system; a name that cannot fit even without
// its stem stays as it is and fails where it is used.
SStringW FittingPath(const SStringW& dir, const SStringW& stem, const SStringW& tail) {
  if (!NameFits(tail)) return dir + stem + tail;
  SStringW cut = stem;
  while (!NameFits(cut + tail)) cut = cut.Left(cut.GetLength() - 1);
  return dir + cut + tail;
}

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
  const SStringW dir = GetFileDir(path);
  const SStringW stem = GetFileBaseName(path);
  const SStringW ext = GetFileExt(path);
  // A name without extension gets no trailing dot.
  const SStringW dotExt = ext.IsEmpty() ? SStringW() : L"." + ext;
  // Every candidate is cut to fit before it is tested: a name too long for
  // the file system does not exist, and would be handed on to fail later.
  const SStringW given = NameFits(FileName(path)) ? path : FittingPath(dir, stem, dotExt);
  if (!PathFileExistsW(given)) return given;
  SStringW candidate = FittingPath(dir, stem, suffix + dotExt);
  for (int number = 0; PathFileExistsW(candidate); ++number) {
    SStringW tail = suffix;
    tail.AppendFormat(L"(%d)", number);
    candidate = FittingPath(dir, stem, tail + dotExt);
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
