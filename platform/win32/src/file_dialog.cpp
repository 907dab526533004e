/*
 * Routes file-open requests through a replaceable chooser. GetOpenFileNameW parses the
 * OPENFILENAMEW filter list, asks GtkChooseFiles for paths, and packs the answer into the caller's
 * buffer in the Windows single- or multi-select layout. GtkChooseFiles copies the hook and the
 * implementation under one mutex and then calls them outside it, so a chooser may install a new
 * hook without deadlocking. A set hook wins over the implementation, and with neither set the
 * result is empty.
 */
#include "win32/file_dialog.h"
#include "win32/win32_testing.h"

#include <cwchar>
#include <mutex>

namespace {

// Guards both g_hook and g_impl, and is held only while reading or replacing them.
std::mutex g_lock;
GtkChooseFilesHook g_hook;
FileDialogImpl g_impl = nullptr;

// The deepest folder that holds every path ("/" at least); the paths are absolute.
std::wstring CommonFolder(const std::vector<std::wstring>& paths) {
  // Starts from the first path's parent and trims one trailing component at a time until every
  // path lies under it. For example, /a/b/x and /a/c/y give /a/b and then /a. An empty string left
  // after trimming the root becomes "/".
  std::wstring folder = paths.front().substr(0, paths.front().rfind(L'/'));
  auto holds = [&folder](const std::wstring& p) { return p.compare(0, folder.size() + 1, folder + L'/') == 0; };
  for (const std::wstring& p : paths)
    while (!folder.empty() && !holds(p)) folder.erase(folder.rfind(L'/'));
  return folder.empty() ? L"/" : folder;
}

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
                                         const std::vector<GtkFileFilterSpec>& filters, bool multiple, bool folders,
                                         const std::wstring& folder) {
  GtkChooseFilesHook hook;
  FileDialogImpl impl;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    hook = g_hook;
    impl = g_impl;
  }
  GtkChooseFilesRequest request{parent, title, filters, multiple, folders, folder};
  if (hook) return hook(request);
  return impl ? impl(request) : std::vector<std::wstring>();
}

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  // A missing structure or an output buffer with no room fails, since at least the closing
  // terminators must fit.
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  std::vector<GtkFileFilterSpec> filters;
  // lpstrFilter is a run of name/pattern string pairs closed by an empty string, and each step
  // consumes one pair.
  for (const wchar_t* p = ofn->lpstrFilter; p && *p;) {
    GtkFileFilterSpec f;
    f.name = p;
    p += f.name.size() + 1;
    f.patterns = p;
    p += f.patterns.size() + 1;
    filters.push_back(f);
  }
  bool multiple = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
  std::vector<std::wstring> chosen = GtkChooseFiles(ofn->hwndOwner, ofn->lpstrTitle ? ofn->lpstrTitle : L"", filters,
                                                    multiple, false, ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"");
  if (chosen.empty()) return FALSE;
  std::wstring out;
  // Becomes nFileOffset, the index in lpstrFile where the first file name begins.
  WORD offset = 0;
  if (chosen.size() == 1) {
    out = chosen[0];
    size_t slash = out.rfind(L'/');
    // For one file the offset points just past the last slash, e.g. 5 for /tmp/a.txt.
    offset = static_cast<WORD>(slash == std::wstring::npos ? 0 : slash + 1);
    out += L'\0';
  } else {
    // The folder all of them lie in, then each one's path under it: the
    // chooser's recent and search views return files from several folders.
    std::wstring folder = CommonFolder(chosen);
    out = folder + L'\0';
    offset = static_cast<WORD>(out.size());
    // Names are stored relative to the folder, and under the root only the leading slash is
    // dropped, e.g. /x/y becomes x/y.
    const size_t skip = folder == L"/" ? 1 : folder.size() + 1;
    for (const auto& c : chosen) out += c.substr(skip) + L'\0';
  }
  // The extra terminator ends the list in both layouts.
  out += L'\0';
  // The length counts every terminator; text that is too long leaves lpstrFile untouched and the
  // call fails.
  if (out.size() > ofn->nMaxFile) return FALSE;
  std::wmemcpy(ofn->lpstrFile, out.data(), out.size());
  ofn->nFileOffset = offset;
  return TRUE;
}
