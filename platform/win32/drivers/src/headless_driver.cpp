// The headless driver: windows are memory surfaces, input is injected.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "surface_driver.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"

namespace {

// What the window system was asked to do, kept per window for tests to read.
class HeadlessDriver : public SurfaceDriver {
 public:
  std::vector<Win32Monitor> GetMonitors() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Until tests set monitors, one 1920x1080 monitor is reported whose work area leaves out a
    // 40-pixel strip at the bottom.
    if (!monitors_.empty()) return monitors_;
    return {Win32Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}};
  }
  void SetMonitors(const std::vector<Win32Monitor>& monitors) {
    std::lock_guard<std::mutex> lock(mutex_);
    monitors_ = monitors;
  }

  void DestroyWindow(HWND hwnd) override {
    // The base class drops the surface first; the lock guards only the state map.
    SurfaceDriver::DestroyWindow(hwnd);
    std::lock_guard<std::mutex> lock(mutex_);
    state_.erase(hwnd);
  }
  void SetCursor(HWND hwnd, HCURSOR cursor) override {
    Update(hwnd, [&](HeadlessNativeState& s) {
      s.cursor = cursor;
      s.cursorSet = true;
    });
  }
  void SetIcon(HWND hwnd, int kind, const Win32IconImage* image) override {
    // Other kinds are ignored so iconSize is indexed only by the two icon kinds; a null image
    // records a size of 0x0.
    if (kind != ICON_SMALL && kind != ICON_BIG) return;
    Update(hwnd, [&](HeadlessNativeState& s) { s.iconSize[kind] = image ? SIZE{image->width, image->height} : SIZE{0, 0}; });
  }
  void BeginMoveDrag(HWND hwnd) override {
    // No window moves here; tests only see how many drags were asked for and the last resize edge.
    Update(hwnd, [](HeadlessNativeState& s) { ++s.moveDrags; });
  }
  void BeginResizeDrag(HWND hwnd, int edge) override {
    Update(hwnd, [&](HeadlessNativeState& s) { s.resizeEdge = edge; });
  }
  void SetSizeLimits(HWND hwnd, SIZE minSize, SIZE maxSize) override {
    Update(hwnd, [&](HeadlessNativeState& s) {
      s.minSize = minSize;
      s.maxSize = maxSize;
    });
  }

  void SetClipboardText(const std::wstring& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    clipboard_ = text;
  }
  std::wstring ClipboardText() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clipboard_;
  }

  HeadlessNativeState State(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = state_.find(hwnd);
    // An unknown window yields a default state without adding an entry.
    return it == state_.end() ? HeadlessNativeState{} : it->second;
  }

 private:
  template <class F>
  void Update(HWND hwnd, F change) {
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] makes a default record for a window first seen here; the lock is held during
    // change, so change must not call back into the driver.
    change(state_[hwnd]);
  }

  std::mutex mutex_;
  std::unordered_map<HWND, HeadlessNativeState> state_;
  std::wstring clipboard_;
  std::vector<Win32Monitor> monitors_;  // empty: the one virtual monitor
};

HeadlessDriver& Headless() {
  // Built on first use and shared by every caller.
  static HeadlessDriver driver;
  return driver;
}

}  // namespace

void Win32StartHeadlessDriver() { Win32UseDriver(&Headless()); }

Win32DriverKind Win32StartDriver() {
  const char* headless = getenv("LUMIVEX_HEADLESS");
  // Only the exact value "1" forces the headless driver, and it wins even when a display is
  // present.
  bool forced = headless && strcmp(headless, "1") == 0;
  // A display counts only when DISPLAY or WAYLAND_DISPLAY is set and non-empty.
  bool display = (getenv("DISPLAY") && *getenv("DISPLAY")) || (getenv("WAYLAND_DISPLAY") && *getenv("WAYLAND_DISPLAY"));
  if (forced) {
    Win32StartHeadlessDriver();
    return Win32DriverKind::Headless;
  }
  // Without a display GTK is not tried; if GTK cannot start either, no driver is running.
  return display && Win32StartGtkDriver() ? Win32DriverKind::Gtk : Win32DriverKind::None;
}

void HeadlessInjectMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys, int wheelDelta) {
  Win32DriverMouse(hwnd, msg, POINT{x, y}, keys, wheelDelta);
}

void HeadlessInjectMouseLeave(HWND hwnd) { Win32DriverMouseLeave(hwnd); }

void HeadlessInjectKey(HWND hwnd, UINT vk, wchar_t ch) {
  Win32DriverKey(hwnd, WM_KEYDOWN, vk, ch);
  // A down carrying the character, then an up carrying none, as a real keystroke gives.
  Win32DriverKey(hwnd, WM_KEYUP, vk, 0);
}

void HeadlessInjectText(HWND hwnd, const std::wstring& text) { Win32DriverText(hwnd, text); }

void HeadlessInjectClose(HWND hwnd) { Win32DriverClose(hwnd); }

void HeadlessInjectMove(HWND hwnd, const RECT& rect) {
  // Does nothing unless the headless driver is installed, since the surface would belong to an
  // unused driver.
  if (Win32CurrentDriver() != &Headless()) return;
  // The surface has the new size before the window hears of it, as on a screen.
  Headless().SetWindowPos(hwnd, rect);
  Win32DriverMoved(hwnd, rect);
}

DWORD HeadlessDropFiles(HWND hwnd, const std::vector<std::wstring>& paths, POINT pt) {
  // A refused enter is followed by a leave, so the drop target drops its state, and nothing is
  // dropped.
  if (Win32DriverDragEnter(hwnd, paths, pt, 0) == DROPEFFECT_NONE) {
    Win32DriverDragLeave(hwnd);
    return DROPEFFECT_NONE;
  }
  Win32DriverDragOver(hwnd, pt, 0);
  return Win32DriverDrop(hwnd, paths, pt, 0);
}

cairo_surface_t* HeadlessCopyWindowSurface(HWND hwnd) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  auto* driver = dynamic_cast<SurfaceDriver*>(Win32CurrentDriver());
  if (!top || !driver) return nullptr;
  // Pending paints are done first, but only on the window's own thread.
  if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) UpdateWindow(hwnd);
  cairo_surface_t* src = driver->Surface(top);
  if (!src) return nullptr;
  RECT whole, part;
  GetWindowRect(top, &whole);
  GetWindowRect(hwnd, &part);
  int w = part.right - part.left, h = part.bottom - part.top;
  // A zero or negative size still yields a 1x1 surface.
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w > 0 ? w : 1, h > 0 ? h : 1);
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // The root's surface is shifted so the child's corner lands at the origin: root at (100,50),
  // child at (120,80) gives offset (-20,-30).
  cairo_set_source_surface(cr, src, whole.left - part.left, whole.top - part.top);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(src);
  // Flushed so the caller can read the pixels directly.
  cairo_surface_flush(copy);
  return copy;
}

bool HeadlessWriteWindowPng(HWND hwnd, const std::string& path) {
  cairo_surface_t* s = HeadlessCopyWindowSurface(hwnd);
  if (!s) return false;
  // False when no surface exists or the PNG cannot be written.
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

HeadlessNativeState HeadlessGetNativeState(HWND hwnd) {
  auto* driver = dynamic_cast<HeadlessDriver*>(Win32CurrentDriver());
  // State is recorded against top-level windows, so a child handle reads its root's record;
  // another driver yields a default state.
  return driver ? driver->State(GetAncestor(hwnd, GA_ROOT)) : HeadlessNativeState{};
}

std::wstring HeadlessGetClipboardText() { return Headless().ClipboardText(); }

void HeadlessSetMonitors(const std::vector<Win32Monitor>& monitors) {
  Headless().SetMonitors(monitors);
  // The window layer is told after the list changes, so it reads the new monitors.
  Win32DriverDisplayChanged();
}
