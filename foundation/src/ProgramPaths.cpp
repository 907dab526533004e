/*
 * Builds the program's folders and files from the local application-data folder, under the product
 * folder, and from the running module's path. An empty base folder gives an empty result, never a
 * relative path.
 */
#include "foundation/ProgramPaths.h"

#include "win32/files.h"
#include "win32/folders.h"

using SOUI::SStringW;

namespace {

const wchar_t kProductFolder[] = L"Lumivex";

// Appends to the local application-data folder; empty stays empty.
SStringW UnderLocal(const wchar_t* tail) {
  SStringW base = GetLocalAppDataDir();
  return base.IsEmpty() ? base : base + L"/" + kProductFolder + tail;
}

SStringW UnderData(const wchar_t* tail) {
  SStringW data = GetDataDir();
  return data.IsEmpty() ? data : data + tail;
}

}  // namespace

namespace {

// The known-folder call has no 260-character limit on the path.
SStringW KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  SStringW out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) out = path;
  CoTaskMemFree(path);
  return out;
}

}  // namespace

SStringW GetLocalAppDataDir() { return KnownFolder(FOLDERID_LocalAppData); }

SStringW GetDataDir() { return UnderLocal(L"/"); }
SStringW GetConfigIniPath() { return UnderData(L"config.ini"); }
SStringW GetDataTempDir() { return UnderData(L"temp/"); }
SStringW GetPreviewDir() { return UnderData(L"preview/"); }
SStringW GetCookieFilePath() { return UnderData(L"cookie/cookie.dat"); }
SStringW GetLogDir() { return UnderLocal(L"/log/"); }
SStringW GetModelsDir() { return UnderLocal(L"/models_rgb"); }

SStringW GetArtModelDir() {
  SStringW models = GetModelsDir();
  return models.IsEmpty() ? models : models + L"/art";
}

SStringW GetPhotoModelDir() {
  SStringW models = GetModelsDir();
  return models.IsEmpty() ? models : models + L"/photo";
}

SStringW GetAppExePath() {
  wchar_t path[4096] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, 4096);
  // A zero count is failure, and a count of 4096 means the path was cut, so both give an empty
  // result.
  if (n == 0 || n >= 4096) return {};
  SStringW exe(path, static_cast<int>(n));
  int slash = exe.ReverseFind(L'/');
  if (slash <= 0) return {};  // no program folder: never the root
  // The file name is fixed: whatever the running module is called, the result names Lumivex.exe in
  // the same folder.
  return exe.Left(slash) + L"/Lumivex.exe";
}

SStringW GetDownloadsDir() { return KnownFolder(FOLDERID_Downloads); }
