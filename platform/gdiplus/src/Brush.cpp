/*
 * The texture brush copies a rectangle of an image's active frame into its own straight-alpha ARGB
 * pixels, so later changes to the image do not reach it. ScaleTransform builds up scale factors.
 * SampleAt maps each device pixel through those factors and the wrap mode to one texture pixel.
 */
#include <algorithm>
#include <cmath>

#include "PixelRows.h"
#include "gdiplus/GdiplusBrush.h"

namespace Gdiplus {

Status Brush::GetLastStatus() {
  // Reading the status resets it to Ok.
  const Status s = lastStatus_;
  lastStatus_ = Ok;
  return s;
}

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode, INT x, INT y, INT width, INT height) : wrap_(wrapMode) {
  Take(image, x, y, width, height);
}

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode) : wrap_(wrapMode) {
  Image::Frame* f = image ? image->ActiveFrame() : nullptr;
  Take(image, 0, 0, f ? f->width : 0, f ? f->height : 0);
}

void TextureBrush::Take(Image* image, INT x, INT y, INT width, INT height) {
  if (!IsGdiplusStarted()) {
    SetStatus(GdiplusNotInitialized);
    return;
  }
  Image::Frame* f = image ? image->ActiveFrame() : nullptr;
  // Bounds are tested as x > width - w so the sum cannot overflow. On any failure the size stays
  // 0, so IsValid is false and SampleAt gives transparent pixels.
  if (!f || width <= 0 || height <= 0 || x < 0 || y < 0 || x > f->width - width || y > f->height - height ||
      wrap_ < WrapModeTile || wrap_ > WrapModeClamp) {
    SetStatus(InvalidParameter);
    return;
  }
  width_ = width;
  height_ = height;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  pixels_.resize(rowBytes * height);
  for (INT row = 0; row < height; ++row) {
    const uint8_t* src = f->pixels.data() + (static_cast<size_t>(y + row) * f->width + x) * 4;
    detail::ConvertRow(src, f->format, pixels_.data() + row * rowBytes, PixelFormat32bppARGB, width);
  }
}

Status TextureBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  if (order != MatrixOrderPrepend && order != MatrixOrderAppend) return SetStatus(InvalidParameter);
  // A zero scale would make MapCoord divide by zero; NaN and infinities fail the finite test.
  // Scales only multiply, and multiplication commutes, which is why the order is ignored.
  if (!(sx != 0.0f) || !(sy != 0.0f) || !std::isfinite(sx) || !std::isfinite(sy)) return SetStatus(InvalidParameter);
  sx_ *= sx;
  sy_ *= sy;
  return Ok;
}

namespace {

// Texture coordinate for a device coordinate; false when a clamped texture
// does not reach it.
bool MapCoord(INT device, REAL scale, INT size, WrapMode wrap, bool flip, INT& out) {
  // Example: scale 2 and device 3 give 3.5 / 2 = 1.75, so texel 1.
  const double t = std::floor((device + 0.5) / static_cast<double>(scale));
  if (wrap == WrapModeClamp) {
    if (t < 0 || t >= size) return false;
    out = static_cast<INT>(t);
    return true;
  }
  const long long n = static_cast<long long>(t);
  // Floored division keeps tiles regular below zero: n -1 with size 4 gives tile -1 and i 3, and
  // with flipping that odd tile reads index 0.
  long long tile = n >= 0 ? n / size : -((-n - 1) / size) - 1;
  INT i = static_cast<INT>(n - tile * size);
  if (flip && (tile & 1)) i = size - 1 - i;
  out = i;
  return true;
}

}  // namespace

void TextureBrush::SampleAt(INT x, INT y, uint8_t out[4]) const {
  INT tx = 0, ty = 0;
  const bool flipX = wrap_ == WrapModeTileFlipX || wrap_ == WrapModeTileFlipXY;
  const bool flipY = wrap_ == WrapModeTileFlipY || wrap_ == WrapModeTileFlipXY;
  if (!IsValid() || !MapCoord(x, sx_, width_, wrap_, flipX, tx) || !MapCoord(y, sy_, height_, wrap_, flipY, ty)) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  const uint8_t* p = pixels_.data() + (static_cast<size_t>(ty) * width_ + tx) * 4;
  // Copied as stored, with no premultiplication.
  std::copy(p, p + 4, out);
}

}  // namespace Gdiplus
