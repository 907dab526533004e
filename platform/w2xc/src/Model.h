// A loaded network: 3x3 valid convolutions, LeakyReLU 0.1 between layers.
#pragma once

#include <memory>
#include <vector>

namespace w2xc {

struct ConvLayer {
  int inputs = 0;
  int outputs = 0;
  std::vector<float> weight;  // [outputs][inputs][3][3], cross-correlation
  std::vector<float> bias;    // [outputs]
  // The weights in the Winograd domain (TransformWinogradWeights) for shapes
  // the Winograd kernels take; empty otherwise.
  std::vector<float> winograd;
};

struct Model {
  std::vector<ConvLayer> layers;

  // Multiply-adds counted twice, per output pixel of each layer.
  static double LayerFlopsPerPixel(const ConvLayer& l) { return 2.0 * l.inputs * l.outputs * 9; }
};

using ModelPtr = std::shared_ptr<const Model>;

}  // namespace w2xc
