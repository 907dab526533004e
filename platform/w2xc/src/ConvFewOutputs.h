// A 3x3 valid convolution with few output planes (the network's last layer,
// RGB out). The library's kernels vectorise over output planes and waste most
// lanes on three; this one vectorises over input planes instead.
#pragma once

#include <vector>

namespace w2xc {

// weight [outputs][inputs][3][3] -> [3][3][outputs][inputs], as the kernel reads it.
std::vector<float> ArrangeFewOutputWeights(const std::vector<float>& weight, int inputs, int outputs);

// in: inW x inH pixels of `inputs` interleaved planes; out: (inW - 2) x (inH - 2)
// pixels of `outputs` planes. No activation. Spreads rows over the threads.
void ConvolveFewOutputs(const float* in, int inW, int inH, int inputs, const float* arrangedWeights,
                        const float* bias, int outputs, float* out);

}  // namespace w2xc
