// The row filtering of PNG pictures, on all threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace w2xc {

// Fills `row` with row `y` of the picture as the PNG holds it: interleaved
// channels, 8-bit or big-endian 16-bit values. Called
// from several threads at once, for different rows or the same one; it must
// not throw.
using PngRowSource = std::function<void(int y, unsigned char* row)>;

// The picture's rows as the compressed data of a PNG holds them: each row is
// its filter type byte followed by the filtered bytes. Each row takes the
// filter whose output has the smallest sum of magnitudes (bytes read as
// signed), the choice the common PNG encoders make by default.
// `bytesPerPixel` is the channels times the bytes of a value.
std::unique_ptr<unsigned char[]> FilterRows(int width, int height, int bytesPerPixel, const PngRowSource& source,
                                            int threads);

// The size of what FilterRows returns.
size_t FilteredSize(int width, int height, int bytesPerPixel);

}  // namespace w2xc
