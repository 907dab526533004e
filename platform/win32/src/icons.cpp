// Window icons: the live icon handles and the default WM_SETICON and WM_GETICON.
#include <cstring>
#include <set>

#include "window_internal.h"

namespace win32_internal {
namespace {

// Holds the icon handles that are alive. A handle is the address of its Win32IconImage, and
// membership here is the only check that an HICON may be dereferenced. Every caller here holds
// g_lock.
std::set<HICON>& LiveIcons() {
  static std::set<HICON> icons;
  return icons;
}

// Returns the image only for a registered handle, so a destroyed or foreign HICON yields null
// rather than a dangling pointer. Must run under g_lock.
Win32IconImage* IconLocked(HICON icon) {
  return LiveIcons().count(icon) ? reinterpret_cast<Win32IconImage*>(icon) : nullptr;
}

bool IsIconKind(WPARAM kind) { return kind == ICON_SMALL || kind == ICON_BIG; }

}  // namespace

// Stores the new icon and returns the previous handle, or 0 for an unknown kind or window. A
// native window's driver is told after g_lock is released, and gets null when the handle is not a
// live icon.
LRESULT DefSetIcon(HWND hwnd, WPARAM kind, HICON icon) {
  if (!IsIconKind(kind)) return 0;
  HICON old;
  bool native;
  Win32IconImage image;
  const Win32IconImage* shown = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return 0;
    old = w->icons[kind];
    w->icons[kind] = icon;
    native = w->native;
    // The driver gets a copy: the caller may destroy the icon while the window lives.
    if (Win32IconImage* live = IconLocked(icon)) {
      image = *live;
      shown = &image;
    }
  }
  if (native)
    if (IWin32Driver* d = Driver()) d->SetIcon(hwnd, (int)kind, shown);
  return (LRESULT)old;
}

bool CopyIconImage(HICON icon, Win32IconImage* out) {
  std::lock_guard<std::mutex> lock(g_lock);
  Win32IconImage* live = IconLocked(icon);
  if (!live || !out) return false;
  *out = *live;
  return true;
}

LRESULT DefGetIcon(HWND hwnd, WPARAM kind) {
  if (!IsIconKind(kind)) return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  return w ? (LRESULT)w->icons[kind] : 0;
}


}  // namespace win32_internal

using namespace win32_internal;

// Copies width*height 32-bit pixels from bits; for example, a 16x16 icon reads 1024 bytes. The
// handle is registered only after the image is complete.
HICON Win32CreateIconFromPixels(int width, int height, const void* bits) {
  if (width <= 0 || height <= 0 || !bits) return nullptr;
  auto* image = new Win32IconImage;
  image->width = width;
  image->height = height;
  image->pixels.resize((size_t)width * height);
  std::memcpy(image->pixels.data(), bits, image->pixels.size() * sizeof(uint32_t));
  HICON icon = reinterpret_cast<HICON>(image);
  std::lock_guard<std::mutex> lock(g_lock);
  LiveIcons().insert(icon);
  return icon;
}

// Unregisters under the lock and deletes after it. A second DestroyIcon of the same handle finds
// nothing to erase and returns FALSE.
BOOL DestroyIcon(HICON icon) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!LiveIcons().erase(icon)) return FALSE;
  }
  delete reinterpret_cast<Win32IconImage*>(icon);
  return TRUE;
}

BOOL Win32GetIconSize(HICON icon, SIZE* size) {
  std::lock_guard<std::mutex> lock(g_lock);
  Win32IconImage* image = IconLocked(icon);
  if (!image || !size) return FALSE;
  *size = SIZE{image->width, image->height};
  return TRUE;
}
