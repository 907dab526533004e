// WebP files of 8-bit RGB or RGBA pictures, made from rows so that no second
// copy of the picture is needed beside the encoder's own memory.
#pragma once

#include <functional>
#include <string>

namespace w2xc {

struct WebpShape {
  int width = 0, height = 0;
  int channels = 3;  // 3 RGB, 4 RGBA
};

// Fills `row` with row `y`: `channels` bytes a pixel.
using WebpRowSource = std::function<void(int y, unsigned char* row)>;

// The longest side a WebP file holds.
constexpr int kWebpLargestSide = 16383;

// A lossless file (our own encoder: subtract-green and per-block predictors,
// runs copied from the left or from above, a colour cache when it pays, and
// prefix codes fitted to the picture). Its memory is a few rows and the file.
// The rows are read twice, top to bottom: once to choose predictors and codes,
// once to write; `rowsTaken(y)` runs in the second reading once the rows above
// `y` are taken, so the caller can give their memory back. Throws
// std::runtime_error for a size WebP cannot hold.
std::string EncodeLosslessWebp(const WebpShape& shape, const WebpRowSource& rows,
                               const std::function<void(int y)>& rowsTaken = {});

// A lossy file at `quality` 0..100 (libwebp's encoder, its other settings at
// their defaults). The rows are read once into the encoder's picture, and
// `rowsTaken` runs as they are. Throws std::runtime_error when encoding fails.
std::string EncodeLossyWebp(const WebpShape& shape, const WebpRowSource& rows, int quality,
                            const std::function<void(int y)>& rowsTaken = {});

}  // namespace w2xc
