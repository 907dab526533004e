/*
 * Lets the user choose files or folders and appends their full paths to an SStringWList. PickFiles
 * runs the classic open-file dialog with multiple selection and splits its result buffer.
 * PickFoldersRecursive and PickFolder use the COM folder dialog that OpenFolderDialog builds.
 * AddPathRecursive expands each chosen folder into every file beneath it, so the list holds files
 * rather than folders.
 */
#include "foundation/FilePickers.h"

#include <cwchar>
#include <vector>

#include "win32/files.h"
#include "win32/folders.h"
#include "win32/shell_dialogs.h"

using SOUI::SStringW;

namespace {

// Room for many selected names. When they do not fit, GetOpenFileNameW fails rather than returning
// a cut list.
const size_t kFileBufferChars = MAX_PATH * 1024;

// The path of a chosen item; empty on failure.
HRESULT ItemPath(IShellItem* item, SStringW& path) {
  LPWSTR name = nullptr;
  // SIGDN_FILESYSPATH fails for items with no file-system path. The name is freed either way,
  // since CoTaskMemFree accepts null.
  HRESULT hr = item->GetDisplayName(SIGDN_FILESYSPATH, &name);
  if (SUCCEEDED(hr)) path = name;
  CoTaskMemFree(name);
  return hr;
}

// `name` inside `folder`, which may be the root "/".
SStringW PathUnder(const SStringW& folder, const wchar_t* name) {
  // Avoids a doubled separator when folder is the root or already ends in "/".
  const bool endsWithSeparator = !folder.IsEmpty() && folder[folder.GetLength() - 1] == L'/';
  return endsWithSeparator ? folder + name : folder + L"/" + name;
}

// What the choosers say they pick.
const wchar_t kFilesTitle[] = L"选择文件";
const wchar_t kFoldersTitle[] = L"选择文件夹";

// Creates the folder dialog and adds `extra` to its options.
HRESULT OpenFolderDialog(IFileOpenDialog** dialog, DWORD extra) {
  // The caller owns and releases *dialog even when a later step here fails.
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog));
  if (FAILED(hr)) return hr;
  DWORD options = 0;
  hr = (*dialog)->GetOptions(&options);
  if (SUCCEEDED(hr)) hr = (*dialog)->SetOptions(options | extra);
  if (SUCCEEDED(hr)) hr = (*dialog)->SetTitle(kFoldersTitle);
  return hr;
}

}  // namespace

void AddPathRecursive(const SStringW& path, SStringWList& list) {
  if (!PathIsDirectoryW(path)) {
    list.Add(path);
    return;
  }
  SStringW folder = path;
  if (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == L'/') folder = folder.Left(folder.GetLength() - 1);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"/*", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // Skipping these keeps the walk from recursing into the folder itself and its parent.
    if (!std::wcscmp(data.cFileName, L".") || !std::wcscmp(data.cFileName, L"..")) continue;
    SStringW full = PathUnder(folder, data.cFileName);
    // The listing never reports a link as a folder, so links are not walked.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) AddPathRecursive(full, list);
    else list.Add(full);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void PickFiles(SStringWList& list, HWND owner, OPENFILENAMEW* callerRecord) {
  static const wchar_t kFilter[] =
      L"All file (*.*)\0*.*\0Mp4 file (*.mp4)\0*.mp4\0Avi file (*.avi)\0*.avi\0"
      L"Mpeg file (*.mpg)\0*.mpg\0Mov file (*.mov)\0*.mov\0Flv file (*.flv)\0*.flv\0";
  OPENFILENAMEW own{};
  own.lStructSize = sizeof own;
  own.hwndOwner = owner;
  own.lpstrFilter = kFilter;
  own.lpstrTitle = kFilesTitle;
  own.nFilterIndex = 1;
  own.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT;
  // A caller's record keeps its own filter, title and flags; only the file buffer is supplied
  // here.
  OPENFILENAMEW* record = callerRecord ? callerRecord : &own;
  std::vector<wchar_t> buffer(kFileBufferChars, L'\0');
  record->lpstrFile = buffer.data();
  record->nMaxFile = static_cast<DWORD>(buffer.size());
  bool chosen = GetOpenFileNameW(record) != FALSE;
  record->lpstrFile = nullptr;  // the buffer goes away with this call
  record->nMaxFile = 0;
  if (!chosen) return;
  // A single pick is one full path, so the character before nFileOffset is part of it. A multiple
  // pick is the folder, a null, then null-separated names ending in a double null.
  if (record->nFileOffset > 0 && buffer[record->nFileOffset - 1] != L'\0') {
    list.Add(SStringW(buffer.data()));  // one file: its full path
    return;
  }
  // Several: the folder that holds them all, then each one's path under it.
  const SStringW folder = buffer.data();
  // For example, "/a\0x.mp4\0y.avi\0\0" starts after "/a" and its null, giving "/a/x.mp4" and then
  // "/a/y.avi".
  for (const wchar_t* name = buffer.data() + folder.GetLength() + 1; *name; name += std::wcslen(name) + 1)
    list.Add(PathUnder(folder, name));
}

HRESULT PickFoldersRecursive(SStringWList& list, HWND owner) {
  IFileOpenDialog* dialog = nullptr;
  IShellItemArray* items = nullptr;
  HRESULT hr = OpenFolderDialog(&dialog, FOS_PICKFOLDERS | FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST);
  // Cancelling makes Show fail, so the rest is skipped and that HRESULT is returned.
  if (SUCCEEDED(hr)) hr = dialog->Show(owner);
  if (SUCCEEDED(hr)) hr = dialog->GetResults(&items);
  DWORD count = 0;
  if (SUCCEEDED(hr)) hr = items->GetCount(&count);
  // A failure on one item stops the loop, and paths already added stay in the list.
  for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i) {
    IShellItem* item = nullptr;
    hr = items->GetItemAt(i, &item);
    if (FAILED(hr)) break;
    SStringW path;
    hr = ItemPath(item, path);
    if (SUCCEEDED(hr)) AddPathRecursive(path, list);
    item->Release();
  }
  if (items) items->Release();
  if (dialog) dialog->Release();
  return hr;
}

HRESULT PickFolder(SStringW& folder, HWND owner) {
  IFileOpenDialog* dialog = nullptr;
  IShellItem* item = nullptr;
  HRESULT hr = OpenFolderDialog(&dialog, FOS_PICKFOLDERS | FOS_FILEMUSTEXIST);
  if (SUCCEEDED(hr)) hr = dialog->Show(owner);
  if (SUCCEEDED(hr)) hr = dialog->GetResult(&item);
  SStringW path;
  if (SUCCEEDED(hr)) hr = ItemPath(item, path);
  // folder keeps its old value unless a nonempty path was obtained.
  if (SUCCEEDED(hr) && !path.IsEmpty()) folder = path;
  if (item) item->Release();
  if (dialog) dialog->Release();
  return hr;
}
