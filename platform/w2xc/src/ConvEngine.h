// Runs a model's convolution chain over one padded tile with oneDNN.
// Primitives, reordered weights and work buffers are kept per tile shape and
// reused for every tile of that shape.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "Model.h"

namespace w2xc {

class ConvEngine {
 public:
  explicit ConvEngine(ModelPtr model);
  ~ConvEngine();
  ConvEngine(const ConvEngine&) = delete;
  ConvEngine& operator=(const ConvEngine&) = delete;

  // in: inW x inH pixels of 3 interleaved floats; out: (inW - 2c) x (inH - 2c)
  // pixels of 3 floats, c being the model's context. Returns the operations done.
  double Run(const float* in, int inW, int inH, float* out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace w2xc
