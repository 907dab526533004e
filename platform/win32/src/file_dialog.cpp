#include "win32/file_dialog.h"

#include <cwchar>
#include <mutex>

namespace {

std::mutex g_lock;
GtkChooseFilesHook g_hook;
FileDialogImpl g_impl = nullptr;

}  // namespace

void SetGtkChooseFilesHook(GtkChooseFilesHook hook) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_hook = std::move(hook);
}

void SetFileDialogImpl(FileDialogImpl impl) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_impl = impl;
}

std::vector<std::wstring> GtkChooseFiles(HWND parent, const std::wstring& title,
                                         const std::vector<GtkFileFilterSpec>& filters, bool multiple, bool folders) {
  GtkChooseFilesHook hook;
  FileDialogImpl impl;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    hook = g_hook;
    impl = g_impl;
  }
  GtkChooseFilesRequest request{parent, title, filters, multiple, folders};
  if (hook) return hook(request);
  return impl ? impl(request) : std::vector<std::wstring>();
}

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  std::vector<GtkFileFilterSpec> filters;
  for (const wchar_t* p = ofn->lpstrFilter; p && *p;) {
    GtkFileFilterSpec f;
    f.name = p;
    p += f.name.size() + 1;
    f.patterns = p;
    p += f.patterns.size() + 1;
    filters.push_back(f);
  }
  bool multiple = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
  std::vector<std::wstring> chosen =
      GtkChooseFiles(ofn->hwndOwner, ofn->lpstrTitle ? ofn->lpstrTitle : L"", filters, multiple, false);
  if (chosen.empty()) return FALSE;
  std::wstring out;
  WORD offset = 0;
  if (chosen.size() == 1) {
    out = chosen[0];
    size_t slash = out.rfind(L'/');
    offset = static_cast<WORD>(slash == std::wstring::npos ? 0 : slash + 1);
    out += L'\0';
  } else {
    // All from one folder, as the dialog picks them.
    std::wstring folder = chosen[0].substr(0, chosen[0].rfind(L'/'));
    out = folder + L'\0';
    offset = static_cast<WORD>(out.size());
    for (const auto& c : chosen) out += c.substr(c.rfind(L'/') + 1) + L'\0';
  }
  out += L'\0';
  if (out.size() > ofn->nMaxFile) return FALSE;
  std::wmemcpy(ofn->lpstrFile, out.data(), out.size());
  ofn->nFileOffset = offset;
  return TRUE;
}
