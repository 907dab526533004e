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

// How large the bands are: one per thread, within these bounds. Smaller
// bands spend more of their time taking in the previous band's bytes, larger
// ones balance the threads' work less well.
struct BandSizes {
  size_t least = 128 * 1024;
  size_t most = 1024 * 1024;
};

// Compresses `size` bytes at `data` at zlib `level` (0..9) into one zlib
// stream on `threads` threads, returned as pieces that follow each other. The
// input is cut into bands, each compressed by its own raw deflate stream that
// starts from the previous band's last 32 KB, so the bands join without
// losing matches.
std::vector<DeflatePiece> DeflateInBands(const unsigned char* data, size_t size, int level, int threads,
                                         BandSizes bands = {});

}  // namespace w2xc
