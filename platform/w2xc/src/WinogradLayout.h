// What the Winograd layer's dispatcher and its kernels share: the work
// buffers' layout and one call's description.
#pragma once

#include <cstddef>

#include "Lanes.h"
#include "Winograd.h"

namespace w2xc {

constexpr int kWinogradPoints = 36;
// Blocks transformed and multiplied together: their transformed inputs and
// products (about 0.9 MB each at 128 planes) stay in the core's cache.
constexpr int kWinogradGroup = 48;
// A group's rows are rounded up to whole register blocks (6 or 12 rows).
static_assert(kWinogradGroup % 6 == 0 && kWinogradGroup % 12 == 0);

struct WinogradJob {
  const float* in;
  int inW;  // pixels per input row
  int blocksW, blocksH, inputs, outputs;
  const float* weights;
  const float* bias;
  bool leaky;
  Window keep;
  float* out;
};

// Internal linkage: the kernels' translation units are built for different
// instruction sets and must not share a copy of anything they call.
namespace {

// Output planes one register block computes: 4 vectors where they divide
// the planes, else 2, else 1. The weights are stored in chunks of that many
// planes, each chunk contiguous ([inputs][chunk]), so that a chunk fills the
// first-level cache evenly instead of a few of its sets.
inline int ChunkPlanes(int outputs) {
  if (outputs % (4 * kLanes) == 0) return 4 * kLanes;
  if (outputs % (2 * kLanes) == 0) return 2 * kLanes;
  return kLanes;
}

// Floats from one point's rows of transformed inputs to the next: one
// vector more than the rows take, so that the 36 points of a block do not
// fall into one set of the first-level cache (48 rows of 64 or 128 planes
// take whole pages).
inline __attribute__((always_inline)) size_t PointStride(int rows, int inputs) {
  return static_cast<size_t>(rows) * inputs + kLanes;
}

}  // namespace
}  // namespace w2xc
