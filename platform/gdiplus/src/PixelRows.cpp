#include "PixelRows.h"

#include <cstring>

namespace Gdiplus::detail {
namespace {

inline uint8_t Mul255(unsigned c, unsigned a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// A premultiplied channel back to straight; a colour above its alpha (not a
// valid premultiplied value) is full, not wrapped around.
inline uint8_t Unpremultiply(unsigned c, unsigned a) {
  const unsigned straight = (c * 255u + a / 2) / a;
  return static_cast<uint8_t>(straight > 255u ? 255u : straight);
}

}  // namespace

bool IsSupported32bpp(PixelFormat format) {
  return format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB || format == PixelFormat32bppRGB;
}

void ConvertRow(const uint8_t* src, PixelFormat from, uint8_t* dst, PixelFormat to, int count) {
  if (from == to && from != PixelFormat32bppRGB) {
    // The same format: a copy, not a trip through premultiplied form.
    if (src != dst) std::memmove(dst, src, static_cast<size_t>(count) * 4);
    return;
  }
  for (int i = 0; i < count; ++i, src += 4, dst += 4) {
    uint8_t b = src[0], g = src[1], r = src[2], a = src[3];
    // To premultiplied first: the one form every conversion passes through.
    if (from == PixelFormat32bppRGB) {
      a = 255;
    } else if (from == PixelFormat32bppARGB && a != 255) {
      b = Mul255(b, a), g = Mul255(g, a), r = Mul255(r, a);
    }
    if (to == PixelFormat32bppARGB && a != 255) {
      if (a == 0) {
        b = g = r = 0;
      } else {
        b = Unpremultiply(b, a), g = Unpremultiply(g, a), r = Unpremultiply(r, a);
      }
    } else if (to == PixelFormat32bppRGB) {
      a = 255;  // the colour as it shows over black
    }
    dst[0] = b, dst[1] = g, dst[2] = r, dst[3] = a;
  }
}

void BlendRowOver(const uint8_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i, src += 4, dst += 4) {
    const unsigned sa = src[3];
    if (sa == 255) {
      for (int c = 0; c < 4; ++c) dst[c] = src[c];
    } else if (sa != 0) {
      for (int c = 0; c < 4; ++c) dst[c] = static_cast<uint8_t>(src[c] + Mul255(dst[c], 255 - sa));
    }
  }
}

}  // namespace Gdiplus::detail
