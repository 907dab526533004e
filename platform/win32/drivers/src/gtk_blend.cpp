// Layered windows without a compositor. Without an RGBA visual the X server
// shows a window's alpha as black, so the driver does the compositor's work:
// the window is cut to its painted pixels and its translucent pixels are
// blended over a backdrop of its own.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gtk_internal.h"

namespace {

// What a translucent window shows through where nothing of ours lies beneath:
// the white body of the program's windows, never black.
constexpr double kBackdropGray = 1.0;

}  // namespace

bool BlendsWithoutCompositor(DWORD exStyle, bool rgbaVisual) { return (exStyle & WS_EX_LAYERED) && !rgbaVisual; }

cairo_region_t* OpaqueRegion(cairo_surface_t* surface, const RECT& clip) {
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  // Runs of pixels with any alpha, row by row: only alpha 0 lets input through.
  std::vector<cairo_rectangle_int_t> runs;
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = std::max(0, (int)clip.top); y < std::min(height, (int)clip.bottom); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + (size_t)y * stride);
    const int end = std::min(width, (int)clip.right);
    for (int x = std::max(0, (int)clip.left); x < end;) {
      if (!(row[x] >> 24)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < end && (row[x] >> 24)) ++x;
      runs.push_back(cairo_rectangle_int_t{start, y, x - start, 1});
    }
  }
  return cairo_region_create_rectangles(runs.data(), (int)runs.size());
}

void PaintBlendBackdrop(cairo_t* cr, cairo_surface_t* below, POINT offset) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, kBackdropGray, kBackdropGray, kBackdropGray);
  cairo_paint(cr);
  if (below) {
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, below, offset.x, offset.y);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}
