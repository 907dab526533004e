/*
 * Computes 3x3 valid convolutions by Winograd's F(4x4, 3x3). TransformWinogradWeights runs once
 * per model and lays the weights out as 36 points, each cut into chunks of ChunkPlanes output
 * planes. WinogradConvolve checks the shapes and packs one WinogradJob. It then cuts the blocks
 * into groups of kWinogradGroup and gives each group, together with a per-thread scratch buffer,
 * to the AVX-512 kernel or the generic one. An exception cannot leave the OpenMP loop, so a failed
 * allocation is only flagged inside it and thrown once the loop ends.
 */
#include "Winograd.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "Errors.h"
#include "InstructionSet.h"
#include "Kernels.h"
#include "WinogradLayout.h"

namespace w2xc {
namespace {

struct AlignedFree {
  // Memory from std::aligned_alloc is released with std::free, not with delete.
  void operator()(float* p) const { std::free(p); }
};

// Each thread's transformed inputs and products, grown as needed; null
// when memory runs out.
float* ThreadScratch(size_t floats) {
  thread_local std::unique_ptr<float, AlignedFree> data;
  thread_local size_t size = 0;
  if (floats > size) {
    // The byte count is rounded up to a multiple of the 64-byte alignment: 100 floats are 400
    // bytes, which become 448.
    data.reset(static_cast<float*>(std::aligned_alloc(64, (floats * sizeof(float) + 63) / 64 * 64)));
    // The buffer only grows, and smaller requests reuse it; after a failed allocation size is 0,
    // so the next call tries again.
    size = data ? floats : 0;
  }
  return data.get();
}

}  // namespace

bool WinogradShapeSupported(int inputs, int outputs) {
  return inputs > 0 && outputs > 0 && inputs % kLanes == 0 && outputs % kLanes == 0;
}

bool WinogradFast() { return HostInstructionSet() == InstructionSet::kAvx512; }

std::vector<float> TransformWinogradWeights(const std::vector<float>& weight, int inputs, int outputs) {
  // G for F(4x4, 3x3) with the points 0, +-1, +-2.
  static const double g[6][3] = {{1.0 / 4, 0, 0},           {-1.0 / 6, -1.0 / 6, -1.0 / 6},
                                 {-1.0 / 6, 1.0 / 6, -1.0 / 6}, {1.0 / 24, 1.0 / 12, 1.0 / 6},
                                 {1.0 / 24, -1.0 / 12, 1.0 / 6}, {0, 0, 1}};
  std::vector<float> u(static_cast<size_t>(kWinogradPoints) * inputs * outputs);
  const int chunk = ChunkPlanes(outputs);
  for (int o = 0; o < outputs; ++o)
    for (int i = 0; i < inputs; ++i) {
      const float* k = weight.data() + (static_cast<size_t>(o) * inputs + i) * 9;
      double gk[6][3];  // G k
      for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c) gk[r][c] = g[r][0] * k[c] + g[r][1] * k[3 + c] + g[r][2] * k[6 + c];
      for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
          // (G k) G^T at (r, c).
          const double value = gk[r][0] * g[c][0] + gk[r][1] * g[c][1] + gk[r][2] * g[c][2];
          // The offset picks point r*6+c, then output chunk o/chunk, then input i, then the plane
          // within the chunk. For example, with chunk 32 and 64 inputs, output 40 and input 5 sit
          // at 1*64*32 + 5*32 + 8 within their point.
          u[static_cast<size_t>(r * 6 + c) * inputs * outputs + static_cast<size_t>(o / chunk) * inputs * chunk +
            static_cast<size_t>(i) * chunk + o % chunk] = static_cast<float>(value);
        }
    }
  return u;
}

void WinogradConvolve(const float* in, int blocksW, int blocksH, int inputs, const float* transformedWeights,
                      const float* bias, int outputs, bool leaky, const Window& keep, float* out) {
  if (!WinogradShapeSupported(inputs, outputs) || blocksW <= 0 || blocksH <= 0 || keep.x < 0 || keep.y < 0 ||
      keep.w <= 0 || keep.h <= 0 || keep.x + keep.w > blocksW * kWinogradBlock ||
      keep.y + keep.h > blocksH * kWinogradBlock)
    throw ConvertError("the Winograd convolution does not take this layer's shape");
  // Each input row holds 4*blocksW + 2 pixels, because a valid 3x3 convolution reads one extra
  // pixel on each side.
  const WinogradJob job{in,        blocksW * kWinogradBlock + 2, blocksW, blocksH, inputs, outputs, transformedWeights,
                bias,      leaky,                        keep,    out};
  const int blocks = blocksW * blocksH;
  // Rounds up: 100 blocks make 3 groups, and the last group has 4 blocks.
  const int groups = (blocks + kWinogradGroup - 1) / kWinogradGroup;
  const size_t vFloats = kWinogradPoints * PointStride(kWinogradGroup, inputs);
  // The scratch holds the 36 points of transformed inputs, each padded by PointStride, followed by
  // the 36 points of products.
  const size_t scratchFloats = vFloats + static_cast<size_t>(kWinogradPoints) * kWinogradGroup * outputs;
  auto* run = WinogradFast() ? avx512::WinogradRunGroup : generic::WinogradRunGroup;
  const bool spread = groups > 1 && omp_get_max_threads() > 1;
  std::atomic<bool> outOfMemory{false};
#pragma omp parallel for schedule(dynamic, 1) if (spread)
  for (int g = 0; g < groups; ++g) {
    float* scratch = ThreadScratch(scratchFloats);
    // Exceptions cannot leave the parallel loop, so the group is skipped and the error is thrown
    // after the loop; out is then only partly written.
    if (!scratch) {
      outOfMemory = true;
      continue;
    }
    const int first = g * kWinogradGroup;
    run(job, scratch, scratch + vFloats, first, std::min(kWinogradGroup, blocks - first));
  }
  if (outOfMemory) throw ConvertError("out of memory for the network's work buffers");
}

}  // namespace w2xc
