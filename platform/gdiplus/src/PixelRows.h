// Conversions of BGRA rows between the 32-bit formats, and blending.
#pragma once

#include <cstdint>

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus::detail {

bool IsSupported32bpp(PixelFormat format);
// `count` pixels from one 32-bit format to another (src and dst may be the same row).
void ConvertRow(const uint8_t* src, PixelFormat from, uint8_t* dst, PixelFormat to, int count);
// Premultiplied source over premultiplied destination.
void BlendRowOver(const uint8_t* src, uint8_t* dst, int count);

}  // namespace Gdiplus::detail
