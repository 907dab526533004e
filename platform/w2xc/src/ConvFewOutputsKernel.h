// The few-output convolution's kernel, compiled once per instruction set:
// the unit that includes this defines W2XC_ISA, the namespace it goes into.
#pragma once

#include <cstddef>

#include "Kernels.h"
#include "Lanes.h"

#ifndef W2XC_ISA
#error "W2XC_ISA names the instruction set's namespace"
#endif

namespace w2xc {
namespace W2XC_ISA {
namespace {

// RGB pixels summed together: each 16-plane chunk of weights is loaded once
// for all of them, and their twelve sums stay in registers.
constexpr int kRgbPixels = 4;

}  // namespace

// Every output is summed in one order (taps, then 16-plane chunks into one
// accumulator, its lanes in turn, then the leftover planes), wherever its
// pixel lies in a tile, so the result does not depend on the tiling. RGB
// output gets a variant that keeps several pixels' three sums in registers.
void ConvolveFewOutputs(const float* in, int inW, int inH, int inputs, const float* arrangedWeights,
                        const float* bias, int outputs, float* out) {
  const int outW = inW - 2, outH = inH - 2;
  const int full = inputs / kLanes * kLanes;
  const size_t tapStride = static_cast<size_t>(outputs) * inputs;
  auto finish = [&](const Lanes& acc, const float* ip0, int o, size_t pixel) {
    float tail = 0;
    for (int k = 0; k < 9; ++k) {
      const float* ip = ip0 + (static_cast<size_t>(k / 3) * inW + k % 3) * inputs;
      const float* wp = arrangedWeights + k * tapStride + static_cast<size_t>(o) * inputs;
      for (int i = full; i < inputs; ++i) tail += ip[i] * wp[i];
    }
    float sum = 0;
    for (int j = 0; j < kLanes; ++j) sum += acc[j];
    out[pixel * outputs + o] = sum + tail + bias[o];
  };
#pragma omp parallel for schedule(static)
  for (int y = 0; y < outH; ++y) {
    int x = 0;
    if (outputs == 3) {
      for (; x + kRgbPixels <= outW; x += kRgbPixels) {
        Lanes acc[kRgbPixels][3] = {};
        const float* base = in + (static_cast<size_t>(y) * inW + x) * inputs;
        for (int k = 0; k < 9; ++k) {
          const float* ip = base + (static_cast<size_t>(k / 3) * inW + k % 3) * inputs;
          const float* wp = arrangedWeights + k * tapStride;
          for (int i = 0; i < full; i += kLanes) {
            Lanes w[3];
            for (int o = 0; o < 3; ++o) __builtin_memcpy(&w[o], wp + o * inputs + i, sizeof w[o]);
#pragma GCC unroll 4
            for (int p = 0; p < kRgbPixels; ++p) {
              Lanes v;
              __builtin_memcpy(&v, ip + p * inputs + i, sizeof v);
              for (int o = 0; o < 3; ++o) acc[p][o] += v * w[o];
            }
          }
        }
        const size_t pixel = static_cast<size_t>(y) * outW + x;
        for (int p = 0; p < kRgbPixels; ++p)
          for (int o = 0; o < 3; ++o) finish(acc[p][o], base + p * inputs, o, pixel + p);
      }
    }
    for (; x < outW; ++x) {
      const float* base = in + (static_cast<size_t>(y) * inW + x) * inputs;
      for (int o = 0; o < outputs; ++o) {
        Lanes acc = {};
        for (int k = 0; k < 9; ++k) {
          const float* ip = base + (static_cast<size_t>(k / 3) * inW + k % 3) * inputs;
          const float* wp = arrangedWeights + k * tapStride + static_cast<size_t>(o) * inputs;
          for (int i = 0; i < full; i += kLanes) {
            Lanes p, w;
            __builtin_memcpy(&p, ip + i, sizeof p);
            __builtin_memcpy(&w, wp + i, sizeof w);
            acc += p * w;
          }
        }
        finish(acc, base, o, static_cast<size_t>(y) * outW + x);
      }
    }
  }
}

}  // namespace W2XC_ISA
}  // namespace w2xc
