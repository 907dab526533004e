// The shell's file-open dialog as a COM object over the window layer's
// chooser (win32/file_dialog.h): CoCreateInstance(CLSID_FileOpenDialog) gives
// an IFileOpenDialog whose Show runs the chooser.
#pragma once

#include "win32/file_dialog.h"
#include "win32/ole.h"
#include "win32/types.h"

#define ERROR_CANCELLED 1223L
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CLSCTX_INPROC_SERVER 0x1

enum SIGDN : DWORD { SIGDN_FILESYSPATH = 0x80058000 };

struct IShellItem : IUnknown {
  // *name is released with CoTaskMemFree.
  virtual HRESULT GetDisplayName(SIGDN kind, LPWSTR* name) = 0;
};

struct IShellItemArray : IUnknown {
  virtual HRESULT GetCount(DWORD* count) = 0;
  virtual HRESULT GetItemAt(DWORD index, IShellItem** item) = 0;
};

struct COMDLG_FILTERSPEC {
  LPCWSTR pszName;
  LPCWSTR pszSpec;
};

#define FOS_PICKFOLDERS 0x00000020
#define FOS_FORCEFILESYSTEM 0x00000040
#define FOS_ALLOWMULTISELECT 0x00000200
#define FOS_PATHMUSTEXIST 0x00000800
#define FOS_FILEMUSTEXIST 0x00001000

struct IFileOpenDialog : IUnknown {
  // HRESULT_FROM_WIN32(ERROR_CANCELLED) when the user cancels.
  virtual HRESULT Show(HWND owner) = 0;
  virtual HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) = 0;
  virtual HRESULT SetOptions(DWORD options) = 0;
  virtual HRESULT GetOptions(DWORD* options) = 0;
  virtual HRESULT SetTitle(LPCWSTR title) = 0;
  virtual HRESULT GetResult(IShellItem** item) = 0;  // E_FAIL before a chosen Show
  virtual HRESULT GetResults(IShellItemArray** items) = 0;
};

extern const CLSID CLSID_FileOpenDialog;
extern const IID IID_IFileOpenDialog;
extern const IID IID_IShellItem;
extern const IID IID_IShellItemArray;

// Only CLSID_FileOpenDialog exists; other classes give REGDB_E_CLASSNOTREG.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
