// The rows of a WebP picture as ARGB words, the pixel form both WebP encoders
// work in.
#pragma once

#include <cstdint>
#include <vector>

#include "WebpEncoder.h"

namespace w2xc {

class WebpArgbRows {
 public:
  WebpArgbRows(const WebpShape& shape, const WebpRowSource& rows)
      : shape_(shape), rows_(rows), row_(static_cast<size_t>(shape.width) * shape.channels) {}

  // Row `y` into `argb` (a word a pixel), opaque when the rows have no alpha.
  void Read(int y, uint32_t* argb) {
    rows_(y, row_.data());
    const unsigned char* p = row_.data();
    for (int x = 0; x < shape_.width; ++x, p += shape_.channels) {
      const uint32_t a = shape_.channels == 4 ? p[3] : 255u;
      argb[x] = (a << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }

 private:
  WebpShape shape_;
  const WebpRowSource& rows_;
  std::vector<unsigned char> row_;
};

}  // namespace w2xc
