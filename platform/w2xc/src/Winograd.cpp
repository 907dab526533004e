#include "Winograd.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Errors.h"

#define W2XC_INLINE inline __attribute__((always_inline))

// Sixteen-float values pass between always-inlined helpers only; no call
// ever carries them, so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace w2xc {
namespace {

constexpr int kLanes = 16;
constexpr int kPoints = 36;
// Blocks transformed and multiplied together: their transformed inputs and
// products (about 0.9 MB each at 128 planes) stay in the core's cache.
constexpr int kGroup = 48;
// A group's rows are rounded up to whole register blocks (6 or 12 rows).
static_assert(kGroup % 6 == 0 && kGroup % 12 == 0);

// Sixteen floats; each processor variant maps it onto its own registers.
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));

// Output planes one register block computes: 4 vectors where they divide
// the planes, else 2, else 1. The weights are stored in chunks of that many
// planes, each chunk contiguous ([inputs][chunk]), so that a chunk fills the
// first-level cache evenly instead of a few of its sets.
int ChunkPlanes(int outputs) {
  if (outputs % (4 * kLanes) == 0) return 4 * kLanes;
  if (outputs % (2 * kLanes) == 0) return 2 * kLanes;
  return kLanes;
}

W2XC_INLINE Lanes Load(const float* p) {
  Lanes v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
W2XC_INLINE void Store(float* p, const Lanes& v) { __builtin_memcpy(p, &v, sizeof v); }

// B^T d for one line of six inputs.
W2XC_INLINE void InputLine(const Lanes d[6], Lanes r[6]) {
  r[0] = 4.0f * d[0] - 5.0f * d[2] + d[4];
  r[1] = (d[3] + d[4]) - 4.0f * (d[1] + d[2]);
  r[2] = 4.0f * (d[1] - d[2]) + (d[4] - d[3]);
  r[3] = 2.0f * (d[3] - d[1]) + (d[4] - d[2]);
  r[4] = 2.0f * (d[1] - d[3]) + (d[4] - d[2]);
  r[5] = 4.0f * d[1] - 5.0f * d[3] + d[5];
}

// A^T m for one line of six products.
W2XC_INLINE void OutputLine(const Lanes m[6], Lanes o[4]) {
  const Lanes s12 = m[1] + m[2], d12 = m[1] - m[2], s34 = m[3] + m[4], d34 = m[3] - m[4];
  o[0] = m[0] + s12 + s34;
  o[1] = d12 + 2.0f * d34;
  o[2] = s12 + 4.0f * s34;
  o[3] = d12 + 8.0f * d34 + m[5];
}

struct Job {
  const float* in;
  int inW;  // pixels per input row
  int blocksW, blocksH, inputs, outputs;
  const float* weights;
  const float* bias;
  bool leaky;
  Window keep;
  float* out;
};

// Floats from one point's rows of transformed inputs to the next: one
// vector more than the rows take, so that the 36 points of a block do not
// fall into one set of the first-level cache (48 rows of 64 or 128 planes
// take whole pages).
W2XC_INLINE size_t PointStride(int rows, int inputs) { return static_cast<size_t>(rows) * inputs + kLanes; }

// Transformed inputs of block `b` into row n of v (36 points, each [rows][inputs]
// and PointStride floats apart).
W2XC_INLINE void TransformInput(const Job& j, int b, float* v, int rows, int n) {
  const int bx = b % j.blocksW, by = b / j.blocksW;
  const size_t rowStride = static_cast<size_t>(j.inW) * j.inputs;
  const float* base = j.in + (static_cast<size_t>(by) * kWinogradBlock * j.inW + bx * kWinogradBlock) * j.inputs;
  const size_t pointStride = PointStride(rows, j.inputs);
  float* dst = v + static_cast<size_t>(n) * j.inputs;
  for (int c = 0; c < j.inputs; c += kLanes) {
    Lanes t[6][6];
    for (int i = 0; i < 6; ++i) {
      Lanes d[6];
      for (int k = 0; k < 6; ++k) d[k] = Load(base + i * rowStride + static_cast<size_t>(k) * j.inputs + c);
      InputLine(d, t[i]);
    }
    for (int k = 0; k < 6; ++k) {
      const Lanes col[6] = {t[0][k], t[1][k], t[2][k], t[3][k], t[4][k], t[5][k]};
      Lanes r[6];
      InputLine(col, r);
      for (int i = 0; i < 6; ++i) Store(dst + (i * 6 + k) * pointStride + c, r[i]);
    }
  }
}

// m[n][point][outputs] for R rows and NV vectors of outputs at one point:
// every sum runs over the input planes in order, in one accumulator.
template <int R, int NV>
W2XC_INLINE void MultiplyRows(const float* a, int inputs, const float* w, int outputs, float* m) {
  constexpr int kChunk = NV * kLanes;
  Lanes acc[R][NV];
#pragma GCC unroll 16
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) acc[r][v] = Lanes{};
  for (int ci = 0; ci < inputs; ++ci) {
    Lanes wv[NV];
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) wv[v] = Load(w + static_cast<size_t>(ci) * kChunk + v * kLanes);
#pragma GCC unroll 16
    for (int r = 0; r < R; ++r) {
      const float s = a[static_cast<size_t>(r) * inputs + ci];
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) acc[r][v] += s * wv[v];
    }
  }
#pragma GCC unroll 16
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) Store(m + static_cast<size_t>(r) * kPoints * outputs + v * kLanes, acc[r][v]);
}

// Products of block n back to 4x4 outputs, bias and activation added,
// stored where they fall in the window.
W2XC_INLINE void TransformOutput(const Job& j, int b, const float* m, int n) {
  const int bx = b % j.blocksW, by = b / j.blocksW;
  const int x0 = bx * kWinogradBlock - j.keep.x, y0 = by * kWinogradBlock - j.keep.y;
  const float* src = m + static_cast<size_t>(n) * kPoints * j.outputs;
  for (int c = 0; c < j.outputs; c += kLanes) {
    Lanes t[6][4];
    for (int i = 0; i < 6; ++i) {
      Lanes p[6];
      for (int k = 0; k < 6; ++k) p[k] = Load(src + static_cast<size_t>(i * 6 + k) * j.outputs + c);
      OutputLine(p, t[i]);
    }
    const Lanes bias = Load(j.bias + c);
    for (int k = 0; k < 4; ++k) {
      const int x = x0 + k;
      if (x < 0 || x >= j.keep.w) continue;
      const Lanes col[6] = {t[0][k], t[1][k], t[2][k], t[3][k], t[4][k], t[5][k]};
      Lanes o[4];
      OutputLine(col, o);
      for (int i = 0; i < 4; ++i) {
        const int y = y0 + i;
        if (y < 0 || y >= j.keep.h) continue;
        Lanes value = o[i] + bias;
        if (j.leaky) {
          const Lanes low = value * 0.1f;
          value = value < 0.0f ? low : value;
        }
        Store(j.out + (static_cast<size_t>(y) * j.keep.w + x) * j.outputs + c, value);
      }
    }
  }
}

template <int R, int NV>
W2XC_INLINE void RunGroupOf(const Job& j, float* v, float* m, int first, int count) {
  const int rows = (count + R - 1) / R * R;
  for (int n = 0; n < count; ++n) TransformInput(j, first + n, v, rows, n);
  // Rows past the group's blocks are multiplied too and their products dropped.
  for (int p = 0; p < kPoints; ++p)
    std::memset(v + p * PointStride(rows, j.inputs) + static_cast<size_t>(count) * j.inputs, 0,
                sizeof(float) * (rows - count) * j.inputs);
  for (int p = 0; p < kPoints; ++p) {
    const float* w = j.weights + static_cast<size_t>(p) * j.inputs * j.outputs;
    const float* a = v + p * PointStride(rows, j.inputs);
    for (int co = 0; co < j.outputs; co += NV * kLanes)
      for (int r = 0; r < rows; r += R)
        MultiplyRows<R, NV>(a + static_cast<size_t>(r) * j.inputs, j.inputs, w + static_cast<size_t>(co) * j.inputs,
                            j.outputs, m + (static_cast<size_t>(r) * kPoints + p) * j.outputs + co);
  }
  for (int n = 0; n < count; ++n) TransformOutput(j, first + n, m, n);
}

// Register blocking by the number of output planes: 24 accumulators.
W2XC_INLINE void RunGroupAnyShape(const Job& j, float* v, float* m, int first, int count) {
  switch (ChunkPlanes(j.outputs)) {
    case 4 * kLanes: RunGroupOf<6, 4>(j, v, m, first, count); break;
    case 2 * kLanes: RunGroupOf<12, 2>(j, v, m, first, count); break;
    default: RunGroupOf<12, 1>(j, v, m, first, count); break;
  }
}

__attribute__((target("avx512f"))) void RunGroupAvx512(const Job& j, float* v, float* m, int first, int count) {
  RunGroupAnyShape(j, v, m, first, count);
}

void RunGroupPortable(const Job& j, float* v, float* m, int first, int count) {
  RunGroupAnyShape(j, v, m, first, count);
}

bool HasAvx512() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
  }();
  return has;
}

struct AlignedFree {
  void operator()(float* p) const { std::free(p); }
};

// Each thread's transformed inputs and products, grown as needed; null
// when memory runs out.
float* ThreadScratch(size_t floats) {
  thread_local std::unique_ptr<float, AlignedFree> data;
  thread_local size_t size = 0;
  if (floats > size) {
    data.reset(static_cast<float*>(std::aligned_alloc(64, (floats * sizeof(float) + 63) / 64 * 64)));
    size = data ? floats : 0;
  }
  return data.get();
}

}  // namespace

bool WinogradShapeSupported(int inputs, int outputs) {
  return inputs > 0 && outputs > 0 && inputs % kLanes == 0 && outputs % kLanes == 0;
}

bool WinogradFast() { return HasAvx512(); }

std::vector<float> TransformWinogradWeights(const std::vector<float>& weight, int inputs, int outputs) {
  // G for F(4x4, 3x3) with the points 0, +-1, +-2.
  static const double g[6][3] = {{1.0 / 4, 0, 0},           {-1.0 / 6, -1.0 / 6, -1.0 / 6},
                                 {-1.0 / 6, 1.0 / 6, -1.0 / 6}, {1.0 / 24, 1.0 / 12, 1.0 / 6},
                                 {1.0 / 24, -1.0 / 12, 1.0 / 6}, {0, 0, 1}};
  std::vector<float> u(static_cast<size_t>(kPoints) * inputs * outputs);
  const int chunk = ChunkPlanes(outputs);
  for (int o = 0; o < outputs; ++o)
    for (int i = 0; i < inputs; ++i) {
      const float* k = weight.data() + (static_cast<size_t>(o) * inputs + i) * 9;
      double gk[6][3];  // G k
      for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c) gk[r][c] = g[r][0] * k[c] + g[r][1] * k[3 + c] + g[r][2] * k[6 + c];
      for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
          const double value = gk[r][0] * g[c][0] + gk[r][1] * g[c][1] + gk[r][2] * g[c][2];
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
  const Job job{in,        blocksW * kWinogradBlock + 2, blocksW, blocksH, inputs, outputs, transformedWeights,
                bias,      leaky,                        keep,    out};
  const int blocks = blocksW * blocksH;
  const int groups = (blocks + kGroup - 1) / kGroup;
  const size_t vFloats = kPoints * PointStride(kGroup, inputs);
  const size_t scratchFloats = vFloats + static_cast<size_t>(kPoints) * kGroup * outputs;
  auto* run = HasAvx512() ? RunGroupAvx512 : RunGroupPortable;
  const bool spread = groups > 1 && omp_get_max_threads() > 1;
  std::atomic<bool> outOfMemory{false};
#pragma omp parallel for schedule(dynamic, 1) if (spread)
  for (int g = 0; g < groups; ++g) {
    float* scratch = ThreadScratch(scratchFloats);
    if (!scratch) {
      outOfMemory = true;
      continue;
    }
    const int first = g * kGroup;
    run(job, scratch, scratch + vFloats, first, std::min(kGroup, blocks - first));
  }
  if (outOfMemory) throw ConvertError("out of memory for the network's work buffers");
}

}  // namespace w2xc
