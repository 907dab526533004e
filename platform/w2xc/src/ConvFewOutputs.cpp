#include "ConvFewOutputs.h"

#include <cstddef>

namespace w2xc {
namespace {

constexpr int kLanes = 16;
// Sixteen floats; each processor variant below maps it onto its own registers.
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));

}  // namespace

std::vector<float> ArrangeFewOutputWeights(const std::vector<float>& weight, int inputs, int outputs) {
  std::vector<float> arranged(weight.size());
  for (int o = 0; o < outputs; ++o)
    for (int i = 0; i < inputs; ++i)
      for (int k = 0; k < 9; ++k)
        arranged[(static_cast<size_t>(k) * outputs + o) * inputs + i] = weight[(static_cast<size_t>(o) * inputs + i) * 9 + k];
  return arranged;
}

// Every output is summed in one order (taps, then 16-plane chunks into one
// accumulator, its lanes in turn, then the leftover planes), wherever its
// pixel lies in a tile, so the result does not depend on the tiling. RGB
// output gets a variant that keeps two pixels' three sums in registers.
__attribute__((target_clones("avx512f", "avx2", "default")))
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
      for (; x + 1 < outW; x += 2) {
        Lanes a0 = {}, a1 = {}, a2 = {}, b0 = {}, b1 = {}, b2 = {};
        const float* base = in + (static_cast<size_t>(y) * inW + x) * inputs;
        for (int k = 0; k < 9; ++k) {
          const float* ip = base + (static_cast<size_t>(k / 3) * inW + k % 3) * inputs;
          const float* wp = arrangedWeights + k * tapStride;
          for (int i = 0; i < full; i += kLanes) {
            Lanes p, q, w0, w1, w2;
            __builtin_memcpy(&p, ip + i, sizeof p);
            __builtin_memcpy(&q, ip + inputs + i, sizeof q);
            __builtin_memcpy(&w0, wp + i, sizeof w0);
            __builtin_memcpy(&w1, wp + inputs + i, sizeof w1);
            __builtin_memcpy(&w2, wp + 2 * inputs + i, sizeof w2);
            a0 += p * w0;
            a1 += p * w1;
            a2 += p * w2;
            b0 += q * w0;
            b1 += q * w1;
            b2 += q * w2;
          }
        }
        const size_t pixel = static_cast<size_t>(y) * outW + x;
        finish(a0, base, 0, pixel);
        finish(a1, base, 1, pixel);
        finish(a2, base, 2, pixel);
        finish(b0, base + inputs, 0, pixel + 1);
        finish(b1, base + inputs, 1, pixel + 1);
        finish(b2, base + inputs, 2, pixel + 1);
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

}  // namespace w2xc
