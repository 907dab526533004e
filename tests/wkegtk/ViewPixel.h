// One pixel of an engine view's rendering, copied out of its device context
// with BitBlt as the web view control copies it.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "wke/WkeLoader.h"
#include "win32/gdi.h"

// 0xAARRGGBB at (x, y); 0 when nothing could be copied.
inline uint32_t ViewPixel(wkeWebView view, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  HDC dc = Win32CreateCairoDc(cr);
  const bool copied = view && BitBlt(dc, 0, 0, 1, 1, wke::wkeGetViewDC(view), x, y, SRCCOPY);
  DeleteDC(dc);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const uint32_t argb = copied ? *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s)) : 0;
  cairo_surface_destroy(s);
  return argb;
}
