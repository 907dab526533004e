/*
 * Turns a picture into the bytes a PNG compresses: each row becomes a filter type byte plus its
 * filtered bytes, and `FilteredSize` gives the buffer length. `FilterRows` splits the rows into
 * runs of `kRunRows` that OpenMP threads take one at a time. Each thread has its own row, above
 * and trial buffers, and re-reads the row above its run from the source. `FilterRow` computes all
 * four filters and keeps the one with the smallest signed-magnitude sum, writing row `y` at offset
 * `(n + 1) * y`.
 */
#include "PngFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace w2xc {
namespace {

// Rows one thread filters at a time; each run reads one row above it again.
constexpr int kRunRows = 32;

enum Filter { kNone, kSub, kUp, kAverage, kPaeth, kFilters };

unsigned char Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // Ties prefer `a`, then `b`, then `c`; with a=10, b=20, c=15, p=15 gives pa=5, pb=5, pc=0, so
  // `c` wins.
  if (pa <= pb && pa <= pc) return static_cast<unsigned char>(a);
  return static_cast<unsigned char>(pb <= pc ? b : c);
}

// Bytes read as signed: 0..127 as themselves, 128..255 as their distance below 256.
unsigned Magnitude(const unsigned char* bytes, size_t n) {
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
  return sum;
}

// Filters `row` against `above` (zeros for the first row) into `out`:
// the filter type byte, then the filtered bytes.
void FilterRow(const unsigned char* row, const unsigned char* above, size_t n, int bpp,
               std::vector<unsigned char> (&trial)[kFilters], unsigned char* out) {
  for (size_t i = 0; i < n; ++i) {
    // `bpp` counts bytes, so the first pixel's bytes have no left or upper-left neighbour and use
    // 0.
    const int left = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
    const int up = above[i];
    const int upLeft = i >= static_cast<size_t>(bpp) ? above[i - bpp] : 0;
    trial[kSub][i] = static_cast<unsigned char>(row[i] - left);
    trial[kUp][i] = static_cast<unsigned char>(row[i] - up);
    // The sum is taken in int, so 255 + 255 = 510 halves to 255 without wrapping.
    trial[kAverage][i] = static_cast<unsigned char>(row[i] - (left + up) / 2);
    trial[kPaeth][i] = static_cast<unsigned char>(row[i] - Paeth(left, up, upLeft));
  }
  int best = kNone;
  // None starts as the best, and the strict `<` below keeps the earlier filter on a tie.
  unsigned bestSum = Magnitude(row, n);
  for (int f = kSub; f < kFilters; ++f) {
    const unsigned sum = Magnitude(trial[f].data(), n);
    if (sum < bestSum) {
      bestSum = sum;
      best = f;
    }
  }
  out[0] = static_cast<unsigned char>(best);
  std::memcpy(out + 1, best == kNone ? row : trial[best].data(), n);
}

}  // namespace

size_t FilteredSize(int width, int height, int bytesPerPixel) {
  return (1 + static_cast<size_t>(width) * bytesPerPixel) * static_cast<size_t>(height);
}

std::unique_ptr<unsigned char[]> FilterRows(int width, int height, int bytesPerPixel, const PngRowSource& source,
                                            int threads) {
  const size_t n = static_cast<size_t>(width) * bytesPerPixel;
  // The buffer is left uninitialised; it is fully written because each row fills its 1 + n bytes
  // at `(n + 1) * y`.
  auto filtered = std::make_unique_for_overwrite<unsigned char[]>(FilteredSize(width, height, bytesPerPixel));
  // Rounds up: a height of 70 gives 3 runs, of 32, 32 and 6 rows.
  const int runs = (height + kRunRows - 1) / kRunRows;
#pragma omp parallel num_threads(std::max(threads, 1))
  {
    std::vector<unsigned char> above(n), row(n);
    std::vector<unsigned char> trial[kFilters];
    for (auto& t : trial) t.resize(n);
#pragma omp for schedule(dynamic, 1)
    for (int run = 0; run < runs; ++run) {
      const int y0 = run * kRunRows, y1 = std::min(height, y0 + kRunRows);
      // Any thread may take any run, so it reads the row above again instead of relying on a
      // neighbour's buffer; the first run filters against zeros.
      if (y0 > 0) source(y0 - 1, above.data());
      else std::fill(above.begin(), above.end(), 0);
      for (int y = y0; y < y1; ++y) {
        source(y, row.data());
        FilterRow(row.data(), above.data(), n, bytesPerPixel, trial, filtered.get() + (n + 1) * y);
        // The row just read becomes the next row's `above` without a copy.
        above.swap(row);
      }
    }
  }
  return filtered;
}

}  // namespace w2xc
