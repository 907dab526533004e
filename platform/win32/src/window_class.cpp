// Window classes: registration, lookup by name or atom, and class queries.
#include <wctype.h>

#include <algorithm>
#include <cstring>

#include "window_internal.h"

namespace win32_internal {
namespace {

// Never destroyed, like the window table.
std::vector<std::shared_ptr<WndClass>>& Classes() {
  static auto* classes = new std::vector<std::shared_ptr<WndClass>>;
  return *classes;
}

// Atoms count up from 0xC000 and are never reused, not even after UnregisterClassW.
ATOM g_nextAtom = 0xC000;

// Compares case-insensitively with towlower after checking lengths, so "Edit" matches "EDIT" but
// not "Edit2".
bool SameName(const std::wstring& a, LPCWSTR b) {
  size_t n = wcslen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (towlower(a[i]) != towlower(b[i])) return false;
  return true;
}

}  // namespace

std::shared_ptr<WndClass> FindClassLocked(LPCWSTR name) {
  if (!name) return nullptr;
  for (auto& c : Classes()) {
    // An integer resource value is compared as an atom, and any other value as a name.
    if (IS_INTRESOURCE(name) ? c->atom == (ATOM)(ULONG_PTR)name : SameName(c->name, name)) return c;
  }
  return nullptr;
}

}  // namespace win32_internal

using namespace win32_internal;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // Refuses a missing name, an atom given in place of a name, and an empty string.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  // The duplicate check ignores case, so "Foo" and "FOO" cannot both be registered.
  if (FindClassLocked(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->name = wc->lpszClassName;
  c->atom = g_nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  // A negative cbWndExtra becomes 0.
  c->wndExtra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->cursor = wc->hCursor;
  Classes().push_back(c);
  return c->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto c = FindClassLocked(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The count is raised by CreateWindowExW and lowered when a window is unlinked.
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& list = Classes();
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
  return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int count) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  // On a live window, a null buffer or a count of 0 reports ERROR_INSUFFICIENT_BUFFER.
  if (!w || !buffer || count <= 0) {
    SetLastError(w ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Leaves room for the null; for example, the name "Button" with a count of 4 copies "But" and
  // returns 3.
  size_t n = std::min<size_t>(w->cls->name.size(), (size_t)count - 1);
  wmemcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return (int)n;
}

UINT Win32ClassStyle(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  // Returns 0 for a handle that is not in the table.
  return w ? w->cls->style : 0;
}
