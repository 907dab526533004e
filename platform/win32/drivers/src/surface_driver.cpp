/*
 * Keeps one cairo ARGB32 surface per top-level window in a mutex-guarded map. CreateWindow makes
 * the surface, SetWindowPos resizes it and keeps its pixels, and DestroyWindow frees it.
 * BeginPaint wraps a fresh reference in a clipped, translated context, and EndPaint releases that
 * context before calling Present.
 */
#include "surface_driver.h"

#include <algorithm>

namespace {

// A zero or inverted rectangle still gives a 1x1 surface; for example, left = right = 40 gives
// width 1.
cairo_surface_t* NewSurface(const RECT& r) {
  int w = std::max<LONG>(1, r.right - r.left);
  int h = std::max<LONG>(1, r.bottom - r.top);
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

}  // namespace

SurfaceDriver::~SurfaceDriver() {
  for (auto& [h, s] : surfaces_) cairo_surface_destroy(s);
}

void SurfaceDriver::CreateWindow(const Win32WindowInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] inserts a null slot for a new handle; if the handle is reused, its old surface is
  // freed before it is replaced.
  auto& slot = surfaces_[info.hwnd];
  if (slot) cairo_surface_destroy(slot);
  slot = NewSurface(info.rect);
}

void SurfaceDriver::DestroyWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = surfaces_.find(hwnd);
  if (it == surfaces_.end()) return;
  cairo_surface_destroy(it->second);
  surfaces_.erase(it);
}

void SurfaceDriver::SetWindowPos(HWND hwnd, const RECT& rect) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = surfaces_.find(hwnd);
  if (it == surfaces_.end()) return;
  cairo_surface_t* old = it->second;
  int w = std::max<LONG>(1, rect.right - rect.left), h = std::max<LONG>(1, rect.bottom - rect.top);
  // A move that keeps the same size keeps the same surface.
  if (cairo_image_surface_get_width(old) == w && cairo_image_surface_get_height(old) == h) return;
  // Keep the old pixels until the window repaints at its new size.
  cairo_surface_t* now = NewSurface(rect);
  cairo_t* cr = cairo_create(now);
  // SOURCE copies the old pixels, alpha included, to the top-left corner; growing from 800x600 to
  // 1024x768 leaves the new strip transparent.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, old, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(old);
  it->second = now;
}

void* SurfaceDriver::BeginPaint(HWND top, POINT origin, const RECT& clip) {
  cairo_surface_t* s = Surface(top);
  if (!s) return nullptr;
  cairo_t* cr = cairo_create(s);
  cairo_surface_destroy(s);  // the context holds its own reference
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  cairo_translate(cr, origin.x, origin.y);
  return cr;
}

void SurfaceDriver::EndPaint(HWND top, void* cairo, const RECT& clip) {
  cairo_t* cr = static_cast<cairo_t*>(cairo);
  // Pending drawing reaches the pixels before Present runs, and Present runs only after the
  // context is gone.
  cairo_surface_flush(cairo_get_target(cr));
  cairo_destroy(cr);
  Present(top, clip);
}

cairo_surface_t* SurfaceDriver::Surface(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = surfaces_.find(hwnd);
  return it == surfaces_.end() ? nullptr : cairo_surface_reference(it->second);
}
