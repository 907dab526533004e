// BMP files of 8-bit RGB pictures, laid out as the picture library writes a
// true-colour picture of its own: the 124-byte header naming sRGB, rows of
// blue, green and red from the bottom up, each padded to four bytes.
#pragma once

#include <functional>
#include <string>

namespace w2xc {

// Fills `row` with row `y`, 8-bit RGB. Called once per row, top to bottom.
using BmpRowSource = std::function<void(int y, unsigned char* row)>;

// `rowsTaken(y)` runs after rows above `y` have been taken, so the caller can
// give their memory back.
std::string EncodeBmp(int width, int height, const BmpRowSource& rows,
                      const std::function<void(int y)>& rowsTaken = {});

}  // namespace w2xc
