// A 3x3 valid convolution by Winograd's minimal filtering F(4x4, 3x3): each
// block of 4x4 outputs is read as 6x6 inputs, taken to the transformed
// domain, multiplied there plane by plane as 36 small matrix products (36
// multiplications where the direct form needs 144), and taken back.
#pragma once

#include <vector>

namespace w2xc {

constexpr int kWinogradBlock = 4;

// True for the plane counts the kernels take (whole vectors of 16 planes).
bool WinogradShapeSupported(int inputs, int outputs);
// True where the kernels run at full speed (AVX-512); elsewhere the direct
// convolution is faster and the network keeps it.
bool WinogradFast();

// weight [outputs][inputs][3][3] -> the transformed domain, 36 points of
// [outputs / chunk][inputs][chunk] (a chunk of planes per register block).
// Done once per model.
std::vector<float> TransformWinogradWeights(const std::vector<float>& weight, int inputs, int outputs);

// The part of the computed blocks that is stored: [x, x + w) x [y, y + h) of
// the 4*blocksW x 4*blocksH outputs.
struct Window {
  int x = 0, y = 0, w = 0, h = 0;
};

// in: (4 * blocksW + 2) x (4 * blocksH + 2) pixels of `inputs` interleaved
// planes. Computes every block, adds the bias, applies LeakyReLU 0.1 when
// `leaky`, and stores the window into out (keep.w x keep.h pixels of
// `outputs` planes). Each output depends only on its block's inputs, summed
// in one order, so the result is the same whichever other blocks are
// computed with it. Spreads blocks over the threads.
void WinogradConvolve(const float* in, int blocksW, int blocksH, int inputs, const float* transformedWeights,
                      const float* bias, int outputs, bool leaky, const Window& keep, float* out);

}  // namespace w2xc
