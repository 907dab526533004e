/*
 * Implements device-context copies over cairo. Resolve turns a handle into a cairo context plus an
 * origin, either through the window layer or from a marked CairoDc block. Copy draws one source
 * rectangle into a destination rectangle. BitBlt and AlphaBlend check their mode and then pick the
 * operator and alpha.
 */
#include "win32/gdi.h"

#include <cairo.h>

#include <cstdint>

#include "win32/cairo_dc.h"

namespace {

// "cairoDC\0": marks a device context of Win32CreateCairoDc.
constexpr uint64_t kCairoDcMagic = 0x0043446f72696163ULL;

struct CairoDc {
  uint64_t magic;
  cairo_t* cr;
  int originX;
  int originY;
};

struct Target {
  cairo_t* cr = nullptr;
  int originX = 0;
  int originY = 0;
};

// Window device contexts first (they are in the window layer's table), then
// the self-describing ones.
Target Resolve(HDC hdc) {
  if (!hdc) return {};
  if (WindowFromDC(hdc)) return Target{GetWindowCairo(hdc), 0, 0};
  auto* dc = reinterpret_cast<CairoDc*>(hdc);
  // A handle whose first field is not the marker resolves to no context, so Copy returns FALSE.
  if (dc->magic != kCairoDcMagic) return {};
  return Target{dc->cr, dc->originX, dc->originY};
}

BOOL Copy(HDC dst, int x, int y, int cx, int cy, HDC src, int xs, int ys, int cxs, int cys, cairo_operator_t op,
          double alpha) {
  const Target d = Resolve(dst), s = Resolve(src);
  if (!d.cr || !s.cr || cx <= 0 || cy <= 0 || cxs <= 0 || cys <= 0) return FALSE;
  cairo_surface_t* source = cairo_get_target(s.cr);
  cairo_save(d.cr);
  cairo_translate(d.cr, d.originX, d.originY);
  cairo_rectangle(d.cr, x, y, cx, cy);
  cairo_clip(d.cr);
  cairo_translate(d.cr, x, y);
  // Stretches the source size to the destination size; cxs 50 into cx 100 gives scale 2, so with
  // nearest filtering each source pixel fills a 2x2 block.
  cairo_scale(d.cr, static_cast<double>(cx) / cxs, static_cast<double>(cy) / cys);
  // Offsets are in source units, so source pixel (xs + s.originX, ys + s.originY) lands at (x, y);
  // for example, xs 10 with origin 5 puts column 15 there.
  cairo_set_source_surface(d.cr, source, -(xs + s.originX), -(ys + s.originY));
  cairo_pattern_set_filter(cairo_get_source(d.cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(d.cr, op);
  if (alpha >= 1.0)
    cairo_paint(d.cr);
  else
    cairo_paint_with_alpha(d.cr, alpha);
  cairo_restore(d.cr);
  cairo_surface_flush(cairo_get_target(d.cr));
  return TRUE;
}

}  // namespace

HDC Win32CreateCairoDc(void* cairo, int originX, int originY) {
  if (!cairo) return nullptr;
  auto* dc = new CairoDc{kCairoDcMagic, cairo_reference(static_cast<cairo_t*>(cairo)), originX, originY};
  return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc) {
  // Window device contexts belong to the window layer and are not freed here.
  if (!hdc || WindowFromDC(hdc)) return FALSE;
  auto* dc = reinterpret_cast<CairoDc*>(hdc);
  if (dc->magic != kCairoDcMagic) return FALSE;
  dc->magic = 0;
  cairo_destroy(dc->cr);
  delete dc;
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  if (rop != SRCCOPY) return FALSE;
  return Copy(dst, x, y, cx, cy, src, x1, y1, cx, cy, CAIRO_OPERATOR_SOURCE, 1.0);
}

BOOL AlphaBlend(HDC dst, int x, int y, int cx, int cy, HDC src, int xs, int ys, int cxs, int cys,
                BLENDFUNCTION blend) {
  // Only premultiplied per-pixel alpha: the one form the layer's surfaces hold.
  if (blend.BlendOp != AC_SRC_OVER || !(blend.AlphaFormat & AC_SRC_ALPHA)) return FALSE;
  // SourceConstantAlpha 255 gives exactly 1.0, which Copy paints without alpha; 128 gives about
  // 0.502.
  return Copy(dst, x, y, cx, cy, src, xs, ys, cxs, cys, CAIRO_OPERATOR_OVER, blend.SourceConstantAlpha / 255.0);
}
