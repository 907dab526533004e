/*
 * Draws onto the active frame of a target Image, in place. DrawImage at natural size clips the
 * source to the target, then for each covered row converts both rows to premultiplied form, blends
 * source over target and converts the result back to the target's format. The scaled DrawImage
 * copies both frames into cairo surfaces, paints the source scaled, and writes back only the
 * covered rectangle. FillEllipse has cairo draw the ellipse's coverage into an alpha mask, samples
 * the texture brush wherever coverage is nonzero and blends those pixels the same way. Failures
 * are recorded through SetStatus, which GetLastStatus reads and clears.
 */
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PixelRows.h"
#include "gdiplus/GdiplusGraphics.h"

namespace Gdiplus {

// The target is kept even when the status is set, because every drawing call checks the target's
// active frame again for itself.
Graphics::Graphics(Image* image) : target_(image) {
  if (!IsGdiplusStarted())
    SetStatus(GdiplusNotInitialized);
  else if (!image || !image->ActiveFrame())
    SetStatus(InvalidParameter);
}

// Reading the status clears it, so a second call straight after returns Ok.
Status Graphics::GetLastStatus() {
  const Status s = lastStatus_;
  lastStatus_ = Ok;
  return s;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  Image::Frame* dst = target_ ? target_->ActiveFrame() : nullptr;
  Image::Frame* src = image ? image->ActiveFrame() : nullptr;
  if (!dst || !src) return SetStatus(InvalidParameter);
  // The same frame would be both read and written, so drawing an image onto itself is refused.
  if (image == target_) return SetStatus(ObjectBusy);
  // Both ends are clipped to the target. With x = -3, a source 10 wide and a target 5 wide, x0 = 0
  // and x1 = min(5, 7) = 5, and the source is read from column x0 - x = 3.
  const INT x0 = std::max(0, x), y0 = std::max(0, y);
  const INT x1 = std::min(dst->width, x + src->width), y1 = std::min(dst->height, y + src->height);
  // Nothing overlaps, which counts as success.
  if (x1 <= x0 || y1 <= y0) return Ok;
  const int n = x1 - x0;
  std::vector<uint8_t> srcRow(static_cast<size_t>(n) * 4), dstRow(static_cast<size_t>(n) * 4);
  for (INT row = y0; row < y1; ++row) {
    const uint8_t* s = src->pixels.data() + (static_cast<size_t>(row - y) * src->width + (x0 - x)) * 4;
    uint8_t* d = dst->pixels.data() + (static_cast<size_t>(row) * dst->width + x0) * 4;
    // BlendRowOver works only on premultiplied rows, so both rows go through that form and the
    // result is turned back into the target's format.
    detail::ConvertRow(s, src->format, srcRow.data(), PixelFormat32bppPARGB, n);
    detail::ConvertRow(d, dst->format, dstRow.data(), PixelFormat32bppPARGB, n);
    detail::BlendRowOver(srcRow.data(), dstRow.data(), n);
    detail::ConvertRow(dstRow.data(), PixelFormat32bppPARGB, d, dst->format, n);
  }
  return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  Image::Frame* dst = target_ ? target_->ActiveFrame() : nullptr;
  Image::Frame* src = image ? image->ActiveFrame() : nullptr;
  if (!dst || !src || width < 0 || height < 0) return SetStatus(InvalidParameter);
  if (image == target_) return SetStatus(ObjectBusy);
  // A zero size draws nothing, while a negative size is rejected above.
  if (width == 0 || height == 0) return Ok;
  // A cairo picture (premultiplied) with a frame's pixels; null when it cannot be made.
  auto SurfaceOf = [](const Image::Frame& frame) -> cairo_surface_t* {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width, frame.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return nullptr;
    }
    // Cairo needs a flush before its pixel memory is written directly and mark_dirty after. Rows
    // are addressed by stride, which may be wider than width * 4.
    cairo_surface_flush(surface);
    unsigned char* rows = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (INT y = 0; y < frame.height; ++y)
      detail::ConvertRow(frame.pixels.data() + static_cast<size_t>(y) * frame.width * 4, frame.format,
                         rows + static_cast<size_t>(y) * stride, PixelFormat32bppPARGB, frame.width);
    cairo_surface_mark_dirty(surface);
    return surface;
  };
  cairo_surface_t* from = SurfaceOf(*src);
  // The target surface is made only if the source surface was made. If either fails, whatever was
  // made is destroyed and OutOfMemory is returned.
  cairo_surface_t* onto = from ? SurfaceOf(*dst) : nullptr;
  if (!onto) {
    if (from) cairo_surface_destroy(from);
    return SetStatus(OutOfMemory);
  }
  cairo_t* cr = cairo_create(onto);
  // This maps the source rectangle onto (x, y, width, height). A source 10 wide drawn 20 wide gets
  // a horizontal scale of 2.
  cairo_translate(cr, x, y);
  cairo_scale(cr, static_cast<double>(width) / src->width, static_cast<double>(height) / src->height);
  cairo_set_source_surface(cr, from, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);  // edges keep their colour, not fade out
  cairo_rectangle(cr, 0, 0, src->width, src->height);
  // The fill uses cairo's default over operator, onto a premultiplied copy of the target.
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(onto);
  // Only the covered pixels go back: the others keep their exact values.
  const INT x0 = std::max(0, x), y0 = std::max(0, y);
  // The drawn rectangle is clipped to the target, because pixels outside it were not changed by
  // the fill.
  const INT x1 = std::min<INT>(dst->width, x + width), y1 = std::min<INT>(dst->height, y + height);
  const unsigned char* rows = cairo_image_surface_get_data(onto);
  const int stride = cairo_image_surface_get_stride(onto);
  // The x0 < x1 test skips every row when there is no horizontal overlap, so no negative count is
  // ever converted.
  for (INT row = y0; row < y1 && x0 < x1; ++row)
    detail::ConvertRow(rows + static_cast<size_t>(row) * stride + static_cast<size_t>(x0) * 4, PixelFormat32bppPARGB,
                       dst->pixels.data() + (static_cast<size_t>(row) * dst->width + x0) * 4, dst->format, x1 - x0);
  cairo_surface_destroy(onto);
  cairo_surface_destroy(from);
  return Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  // Only values from SmoothingModeDefault to SmoothingModeAntiAlias are accepted.
  if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return SetStatus(InvalidParameter);
  smoothing_ = mode;
  return Ok;
}

// Forwards to the REAL overload, so both overloads share one path.
Status Graphics::FillEllipse(Brush* brush, INT x, INT y, INT width, INT height) {
  return FillEllipse(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                     static_cast<REAL>(height));
}

Status Graphics::FillEllipse(Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  Image::Frame* dst = target_ ? target_->ActiveFrame() : nullptr;
  auto* texture = dynamic_cast<TextureBrush*>(brush);
  // TextureBrush is the only brush type accepted; any other brush gets InvalidParameter.
  if (!dst || !texture || !texture->IsValid()) return SetStatus(InvalidParameter);
  // Written as !(v > 0) so that a NaN size also draws nothing.
  if (!(width > 0) || !(height > 0)) return Ok;

  // Coverage of every target pixel, drawn by cairo into an alpha mask.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, dst->width, dst->height);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return SetStatus(OutOfMemory);
  }
  cairo_t* cr = cairo_create(mask);
  // Only AntiAlias and HighQuality give soft edges, so every other mode gives coverage of 0 or
  // full.
  const bool smooth = smoothing_ == SmoothingModeAntiAlias || smoothing_ == SmoothingModeHighQuality;
  cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // A unit circle is scaled into the ellipse. Cairo keeps the path in device coordinates, so
  // restoring afterwards drops only the scale. With x = 10 and width = 20 the centre is at 20 and
  // the horizontal radius is 10.
  cairo_save(cr);
  cairo_translate(cr, x + width / 2.0, y + height / 2.0);
  cairo_scale(cr, width / 2.0, height / 2.0);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  // An opaque source makes each mask byte equal the pixel's coverage.
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);

  const unsigned char* cover = cairo_image_surface_get_data(mask);
  const int coverStride = cairo_image_surface_get_stride(mask);
  const size_t rowBytes = static_cast<size_t>(dst->width) * 4;
  std::vector<uint8_t> srcRow(rowBytes), dstRow(rowBytes);
  for (INT row = 0; row < dst->height; ++row) {
    const unsigned char* c = cover + static_cast<size_t>(row) * coverStride;
    bool any = false;
    for (INT col = 0; col < dst->width; ++col) {
      uint8_t* s = srcRow.data() + col * 4;
      // Uncovered pixels are left transparent and the brush is not sampled there.
      if (c[col] == 0) {
        s[0] = s[1] = s[2] = s[3] = 0;
        continue;
      }
      texture->SampleAt(col, row, s);
      // Coverage scales the brush's straight alpha with rounding: alpha 255 at coverage 128 gives
      // (32640 + 127) / 255 = 128.
      s[3] = static_cast<uint8_t>((s[3] * unsigned(c[col]) + 127) / 255);
      any = true;
    }
    // A row with no coverage leaves the target row untouched.
    if (!any) continue;
    uint8_t* d = dst->pixels.data() + static_cast<size_t>(row) * rowBytes;
    // Samples are taken as straight ARGB and premultiplied in place, which ConvertRow allows when
    // both rows are the same.
    detail::ConvertRow(srcRow.data(), PixelFormat32bppARGB, srcRow.data(), PixelFormat32bppPARGB, dst->width);
    detail::ConvertRow(d, dst->format, dstRow.data(), PixelFormat32bppPARGB, dst->width);
    detail::BlendRowOver(srcRow.data(), dstRow.data(), dst->width);
    detail::ConvertRow(dstRow.data(), PixelFormat32bppPARGB, d, dst->format, dst->width);
  }
  cairo_surface_destroy(mask);
  return Ok;
}

}  // namespace Gdiplus
