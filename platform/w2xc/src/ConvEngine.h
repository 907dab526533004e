// Runs a model's convolution chain over one padded tile: oneDNN's direct
// convolutions, our Winograd blocks for the layers the geometry gives them,
// our own kernel for a last layer with few outputs. Primitives, reordered
// weights and work buffers are kept per tile shape and reused for every tile
// of that shape.
#pragma once

#include <memory>

#include "LayerGeometry.h"
#include "Model.h"

namespace w2xc {

class ConvEngine {
 public:
  // `geometry` outlives the engine.
  ConvEngine(ModelPtr model, const LayerGeometry& geometry);
  ~ConvEngine();
  ConvEngine(const ConvEngine&) = delete;
  ConvEngine& operator=(const ConvEngine&) = delete;

  // in: (w + 2c) x (h + 2c) pixels of 3 interleaved floats, c being the
  // geometry's context; out: w x h pixels of 3 floats, whose first lies at
  // (originX, originY) of the picture. Returns the operations done (those of
  // the direct form for every computed output).
  double Run(const float* in, int w, int h, int originX, int originY, float* out);

  // Frees the work buffers (the next run makes them again); primitives stay.
  void ReleaseBuffers();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace w2xc
