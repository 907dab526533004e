#include <algorithm>
#include <vector>

#include "PixelRows.h"
#include "gdiplus/GdiplusGraphics.h"

namespace Gdiplus {

Graphics::Graphics(Image* image) : target_(image) {
  if (!IsGdiplusStarted())
    SetStatus(GdiplusNotInitialized);
  else if (!image || !image->ActiveFrame())
    SetStatus(InvalidParameter);
}

Status Graphics::GetLastStatus() {
  const Status s = lastStatus_;
  lastStatus_ = Ok;
  return s;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  Image::Frame* dst = target_ ? target_->ActiveFrame() : nullptr;
  Image::Frame* src = image ? image->ActiveFrame() : nullptr;
  if (!dst || !src) return SetStatus(InvalidParameter);
  if (image == target_) return SetStatus(ObjectBusy);
  const INT x0 = std::max(0, x), y0 = std::max(0, y);
  const INT x1 = std::min(dst->width, x + src->width), y1 = std::min(dst->height, y + src->height);
  if (x1 <= x0 || y1 <= y0) return Ok;
  const int n = x1 - x0;
  std::vector<uint8_t> srcRow(static_cast<size_t>(n) * 4), dstRow(static_cast<size_t>(n) * 4);
  for (INT row = y0; row < y1; ++row) {
    const uint8_t* s = src->pixels.data() + (static_cast<size_t>(row - y) * src->width + (x0 - x)) * 4;
    uint8_t* d = dst->pixels.data() + (static_cast<size_t>(row) * dst->width + x0) * 4;
    detail::ConvertRow(s, src->format, srcRow.data(), PixelFormat32bppPARGB, n);
    detail::ConvertRow(d, dst->format, dstRow.data(), PixelFormat32bppPARGB, n);
    detail::BlendRowOver(srcRow.data(), dstRow.data(), n);
    detail::ConvertRow(dstRow.data(), PixelFormat32bppPARGB, d, dst->format, n);
  }
  return Ok;
}

}  // namespace Gdiplus
