/*
 * Stands in for the Windows file-open dialog. CoCreateInstance builds a FileOpenDialog.
 * SetOptions, SetTitle and SetFileTypes only store values. Show passes them to GtkChooseFiles and
 * keeps the chosen paths, and GetResult and GetResults hand those paths back wrapped in ShellItem
 * and ShellItemArray objects. Results therefore reflect the latest Show call, and before any Show
 * they fail.
 */
#include "win32/shell_dialogs.h"

#include <cwchar>
#include <string>
#include <vector>

#include "ref_counted.h"
#include "text_out.h"
#include "win32/folders.h"

// Identifiers compared by CoCreateInstance and returned from each object's OwnIid.
const CLSID CLSID_FileOpenDialog = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
const IID IID_IFileOpenDialog = {0xD57C7288, 0xD4AD, 0x4768, {0xBE, 0x02, 0x9D, 0x96, 0x95, 0x32, 0xD9, 0x60}};
const IID IID_IShellItem = {0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};
const IID IID_IShellItemArray = {0xB63EA76D, 0x1F85, 0x456F, {0xA1, 0x9C, 0x48, 0x15, 0x9E, 0xFA, 0x85, 0x8B}};

namespace {

using win32_internal::RefCounted;

class ShellItem : public RefCounted<IShellItem> {
 public:
  explicit ShellItem(std::wstring path) : path_(std::move(path)) {}
  // Only the file-system path form is offered; the copy is task memory the caller frees, and *name
  // is null on every failure.
  HRESULT GetDisplayName(SIGDN kind, LPWSTR* name) override {
    if (!name) return E_INVALIDARG;
    *name = nullptr;
    if (kind != SIGDN_FILESYSPATH) return E_INVALIDARG;
    *name = win32_detail::CoTaskCopy(path_);
    return *name ? S_OK : E_OUTOFMEMORY;
  }

 protected:
  const IID& OwnIid() const override { return IID_IShellItem; }

 private:
  std::wstring path_;
};

class ShellItemArray : public RefCounted<IShellItemArray> {
 public:
  explicit ShellItemArray(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}
  HRESULT GetCount(DWORD* count) override {
    if (!count) return E_INVALIDARG;
    *count = static_cast<DWORD>(paths_.size());
    return S_OK;
  }
  HRESULT GetItemAt(DWORD index, IShellItem** item) override {
    if (!item) return E_INVALIDARG;
    *item = index < paths_.size() ? new ShellItem(paths_[index]) : nullptr;
    return *item ? S_OK : E_INVALIDARG;
  }

 protected:
  const IID& OwnIid() const override { return IID_IShellItemArray; }

 private:
  std::vector<std::wstring> paths_;
};

class FileOpenDialog : public RefCounted<IFileOpenDialog> {
 public:
  HRESULT Show(HWND owner) override {
    // Each Show replaces the previous selection; the two option bits become the multi-select and
    // folder-picking flags.
    chosen_ = GtkChooseFiles(owner, title_, filters_, (options_ & FOS_ALLOWMULTISELECT) != 0,
                             (options_ & FOS_PICKFOLDERS) != 0);
    // An empty selection is taken as the user cancelling and reported with the cancelled error
    // code.
    return chosen_.empty() ? HRESULT_FROM_WIN32(ERROR_CANCELLED) : S_OK;
  }
  HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) override {
    // A zero count with null types clears the filters; null names or specs are stored as empty
    // strings.
    if (count && !types) return E_INVALIDARG;
    filters_.clear();
    for (UINT i = 0; i < count; ++i)
      filters_.push_back({types[i].pszName ? types[i].pszName : L"", types[i].pszSpec ? types[i].pszSpec : L""});
    return S_OK;
  }
  HRESULT SetOptions(DWORD options) override {
    options_ = options;
    return S_OK;
  }
  HRESULT GetOptions(DWORD* options) override {
    if (!options) return E_INVALIDARG;
    *options = options_;
    return S_OK;
  }
  HRESULT SetTitle(LPCWSTR title) override {
    title_ = title ? title : L"";
    return S_OK;
  }
  HRESULT GetResult(IShellItem** item) override {
    if (!item) return E_INVALIDARG;
    *item = chosen_.empty() ? nullptr : new ShellItem(chosen_.front());
    return *item ? S_OK : E_FAIL;
  }
  HRESULT GetResults(IShellItemArray** items) override {
    if (!items) return E_INVALIDARG;
    *items = chosen_.empty() ? nullptr : new ShellItemArray(chosen_);
    return *items ? S_OK : E_FAIL;
  }

 protected:
  const IID& OwnIid() const override { return IID_IFileOpenDialog; }

 private:
  // These defaults require existing file-system paths until SetOptions replaces the whole mask.
  DWORD options_ = FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_FORCEFILESYSTEM;
  std::wstring title_;
  std::vector<GtkFileFilterSpec> filters_;
  std::vector<std::wstring> chosen_;
};

}  // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (outer) return E_INVALIDARG;  // no aggregation
  // Only the file-open dialog class is known; anything else reports an unregistered class.
  if (clsid != CLSID_FileOpenDialog) return REGDB_E_CLASSNOTREG;
  auto* dialog = new FileOpenDialog;
  HRESULT hr = dialog->QueryInterface(iid, object);
  // Releasing straight after QueryInterface leaves the reference handed out through object as what
  // keeps the dialog alive.
  dialog->Release();
  return hr;
}
