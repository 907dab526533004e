// PNG files of 8- or 16-bit RGB or RGBA pictures, filtered and compressed on
// all threads.
#pragma once

#include <string>

#include "PngFilter.h"

namespace w2xc {

struct PngShape {
  int width = 0, height = 0;
  int channels = 3;  // 3 RGB, 4 RGBA
  int bitDepth = 8;  // 8, or 16 with each value big-endian
  int BytesPerPixel() const { return channels * bitDepth / 8; }
};

// The whole file: the header, sRGB colour chunks (sRGB with its gAMA and cHRM
// values, so every viewer shows the same colours), the picture data and the
// end chunk; no time stamps. `release` runs once the rows are filtered, before
// compressing, so the caller can give back the rows' memory. Throws
// std::runtime_error when compressing fails.
std::string EncodePng(const PngShape& shape, const PngRowSource& rows, int level, int threads,
                      const std::function<void()>& release = {});

// The same for interleaved values in memory, row after row.
std::string EncodePng(const PngShape& shape, const unsigned char* pixels, int level, int threads);

}  // namespace w2xc
