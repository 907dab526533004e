// The file and folder chooser of the window layer. The GTK driver plugs its
// dialog in; tests answer by script through the hook of win32/win32_testing.h;
// without either the chooser answers as cancelled.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

struct GtkFileFilterSpec {
  std::wstring name;      // "Pictures"
  std::wstring patterns;  // "*.png;*.jpg"
};

struct GtkChooseFilesRequest {
  HWND parent;
  std::wstring title;
  std::vector<GtkFileFilterSpec> filters;
  bool multiple;
  bool folders;
  std::wstring folder;  // where it opens; empty: where the chooser itself chooses
};

// Runs the chooser modally (other threads' sends are served meanwhile) and
// returns the chosen paths; empty when cancelled. It opens at `folder` when
// that is given.
std::vector<std::wstring> GtkChooseFiles(HWND parent, const std::wstring& title,
                                         const std::vector<GtkFileFilterSpec>& filters, bool multiple, bool folders,
                                         const std::wstring& folder = std::wstring());
// The dialog a driver provides; null removes it.
using FileDialogImpl = std::vector<std::wstring> (*)(const GtkChooseFilesRequest&);
void SetFileDialogImpl(FileDialogImpl impl);

// The classic open-file dialog over the same chooser.
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of zero-terminated name and patterns, then a zero
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
};
typedef OPENFILENAMEW* LPOPENFILENAMEW;
// One file: its full path, nFileOffset at its name. Several: the folder that
// holds them all, then each one's path under it (a name, or sub-folders and a
// name when they come from several folders), each zero-terminated, then a zero
// (nFileOffset after the folder). lpstrInitialDir is where the chooser opens.
// FALSE when cancelled or when the answer does not fit lpstrFile.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
