// The Winograd layer's kernels, compiled once per instruction set: the unit
// that includes this defines W2XC_ISA, the namespace its kernels go into.
#pragma once

#include <cstddef>
#include <cstring>

#include "Kernels.h"
#include "WinogradLayout.h"

#ifndef W2XC_ISA
#error "W2XC_ISA names the instruction set's namespace"
#endif

#define W2XC_INLINE inline __attribute__((always_inline))

// Sixteen-float values pass between always-inlined helpers only; no call
// ever carries them, so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace w2xc {
namespace W2XC_ISA {
namespace {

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

// Transformed inputs of block `b` into row n of v (36 points, each [rows][inputs]
// and PointStride floats apart).
W2XC_INLINE void TransformInput(const WinogradJob& j, int b, float* v, int rows, int n) {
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
    for (int v = 0; v < NV; ++v) Store(m + static_cast<size_t>(r) * kWinogradPoints * outputs + v * kLanes, acc[r][v]);
}

// Products of block n back to 4x4 outputs, bias and activation added,
// stored where they fall in the window.
W2XC_INLINE void TransformOutput(const WinogradJob& j, int b, const float* m, int n) {
  const int bx = b % j.blocksW, by = b / j.blocksW;
  const int x0 = bx * kWinogradBlock - j.keep.x, y0 = by * kWinogradBlock - j.keep.y;
  const float* src = m + static_cast<size_t>(n) * kWinogradPoints * j.outputs;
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
W2XC_INLINE void RunGroupOf(const WinogradJob& j, float* v, float* m, int first, int count) {
  const int rows = (count + R - 1) / R * R;
  for (int n = 0; n < count; ++n) TransformInput(j, first + n, v, rows, n);
  // Rows past the group's blocks are multiplied too and their products dropped.
  for (int p = 0; p < kWinogradPoints; ++p)
    std::memset(v + p * PointStride(rows, j.inputs) + static_cast<size_t>(count) * j.inputs, 0,
                sizeof(float) * (rows - count) * j.inputs);
  for (int p = 0; p < kWinogradPoints; ++p) {
    const float* w = j.weights + static_cast<size_t>(p) * j.inputs * j.outputs;
    const float* a = v + p * PointStride(rows, j.inputs);
    for (int co = 0; co < j.outputs; co += NV * kLanes)
      for (int r = 0; r < rows; r += R)
        MultiplyRows<R, NV>(a + static_cast<size_t>(r) * j.inputs, j.inputs, w + static_cast<size_t>(co) * j.inputs,
                            j.outputs, m + (static_cast<size_t>(r) * kWinogradPoints + p) * j.outputs + co);
  }
  for (int n = 0; n < count; ++n) TransformOutput(j, first + n, m, n);
}

// Register blocking by the number of output planes: 24 accumulators.
W2XC_INLINE void RunGroupAnyShape(const WinogradJob& j, float* v, float* m, int first, int count) {
  switch (ChunkPlanes(j.outputs)) {
    case 4 * kLanes: RunGroupOf<6, 4>(j, v, m, first, count); break;
    case 2 * kLanes: RunGroupOf<12, 2>(j, v, m, first, count); break;
    default: RunGroupOf<12, 1>(j, v, m, first, count); break;
  }
}

}  // namespace

void WinogradRunGroup(const WinogradJob& job, float* transformed, float* products, int first, int count) {
  RunGroupAnyShape(job, transformed, products, first, count);
}

}  // namespace W2XC_ISA
}  // namespace w2xc
