/*
 * Rearranges the last layer's weights for the few-output kernel, and runs that kernel in the build
 * for the host's instruction set.
 */
#include "ConvFewOutputs.h"

#include <cstddef>

#include "InstructionSet.h"
#include "Kernels.h"

namespace w2xc {

std::vector<float> ArrangeFewOutputWeights(const std::vector<float>& weight, int inputs, int outputs) {
  std::vector<float> arranged(weight.size());
  // Moves entry (o*inputs+i)*9+k to (k*outputs+o)*inputs+i, making each tap's weights for one
  // output contiguous over input planes. For example, with 3 outputs and 64 inputs, o=1, i=2, k=4
  // moves from 598 to 834.
  for (int o = 0; o < outputs; ++o)
    for (int i = 0; i < inputs; ++i)
      for (int k = 0; k < 9; ++k)
        arranged[(static_cast<size_t>(k) * outputs + o) * inputs + i] = weight[(static_cast<size_t>(o) * inputs + i) * 9 + k];
  return arranged;
}

void ConvolveFewOutputs(const float* in, int inW, int inH, int inputs, const float* arrangedWeights,
                        const float* bias, int outputs, float* out) {
  // The instruction set is checked on each call.
  switch (HostInstructionSet()) {
    case InstructionSet::kAvx512:
      avx512::ConvolveFewOutputs(in, inW, inH, inputs, arrangedWeights, bias, outputs, out);
      break;
    case InstructionSet::kAvx2:
      avx2::ConvolveFewOutputs(in, inW, inH, inputs, arrangedWeights, bias, outputs, out);
      break;
    case InstructionSet::kGeneric:
      generic::ConvolveFewOutputs(in, inW, inH, inputs, arrangedWeights, bias, outputs, out);
      break;
  }
}

}  // namespace w2xc
