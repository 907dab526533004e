// One zlib stream compressed on all threads, band by band.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace w2xc {

// A run of bytes of the compressed stream.
struct DeflatePiece {
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
};

// Compresses `size` bytes at `data` at zlib `level` (0..9) into one zlib
// stream, returned as pieces that follow each other. The input is cut into
// bands of at least `minBandBytes`, as many as `threads` or more, each
// compressed by its own raw deflate stream that starts from the previous
// band's last 32 KB, so the bands join without losing matches.
std::vector<DeflatePiece> DeflateInBands(const unsigned char* data, size_t size, int level, int threads,
                                         size_t minBandBytes = 128 * 1024);

}  // namespace w2xc
