// The window tree: parents, owners, children, ancestors, and finding top-level windows.
#include <wchar.h>

#include <algorithm>

#include "window_internal.h"

namespace win32_internal {

// Walks up from hwnd through parent links only, never owners, and returns true when some ancestor
// equals parent. hwnd itself does not count, so IsDescendantLocked(h, h) is false. The walk stops
// at the first parent that is no longer in the window table.
bool IsDescendantLocked(HWND parent, HWND hwnd) {
  for (Window* w = FindLocked(hwnd); w && w->parent; w = FindLocked(w->parent))
    if (w->parent == parent) return true;
  return false;
}

// Climbs parent links to the highest window still in the table. A parent that cannot be found ends
// the climb at the last window found, and an unknown hwnd gives null. The caller holds g_lock.
HWND TopLevelLocked(HWND hwnd) {
  Window* w = FindLocked(hwnd);
  while (w && w->parent) {
    Window* p = FindLocked(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd : nullptr;
}

}  // namespace win32_internal

using namespace win32_internal;

HWND GetParent(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  // Sibling order is the parent's children list. A window with no parent gets null for these four
  // commands.
  if (w->parent && (cmd == GW_HWNDNEXT || cmd == GW_HWNDPREV || cmd == GW_HWNDFIRST || cmd == GW_HWNDLAST)) {
    auto& sib = FindLocked(w->parent)->children;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    switch (cmd) {
      case GW_HWNDFIRST: return sib.front();
      case GW_HWNDLAST: return sib.back();
      case GW_HWNDNEXT: return (it + 1) != sib.end() ? *(it + 1) : nullptr;
      case GW_HWNDPREV: return it != sib.begin() ? *(it - 1) : nullptr;
    }
  }
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    // Top-level windows report the desktop handle as their parent, but message-only windows report
    // null.
    case GA_PARENT: return w->parent ? w->parent : (w->messageOnly ? nullptr : kDesktop);
    case GA_ROOT: return TopLevelLocked(hwnd);
    case GA_ROOTOWNER: {
      HWND h = TopLevelLocked(hwnd);
      for (Window* o = FindLocked(h); o && o->owner; o = FindLocked(o->owner)) h = o->owner;
      return h;
    }
  }
  return nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  return IsDescendantLocked(parent, hwnd);
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  std::lock_guard<std::mutex> lock(g_lock);
  // A class given by name or by atom; one nobody registered has no windows.
  const std::shared_ptr<WndClass> wanted = className ? FindClassLocked(className) : nullptr;
  // A class name was given but nothing by that name is registered, so no window can match.
  if (className && !wanted) return nullptr;
  std::vector<HWND> tops;
  ListTopLevelsLocked(tops);
  for (HWND h : tops) {
    Window* w = FindLocked(h);
    // Returns the first window, in ListTopLevelsLocked order, that matches both filters. A null
    // filter matches any window.
    if (!w || (wanted && w->cls != wanted) || (windowName && w->text != windowName)) continue;
    return h;
  }
  return nullptr;
}

HWND GetDesktopWindow() { return kDesktop; }
