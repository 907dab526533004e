// One model ready to run: its convolution engine, with optional test-time
// augmentation (the average over the eight flips and transposes of a tile).
#pragma once

#include <vector>

#include "ConvEngine.h"
#include "Model.h"

namespace w2xc {

class Network {
 public:
  explicit Network(ModelPtr model);

  int Context() const { return context_; }

  // Makes room for `workers` threads running tiles at the same time.
  void Reserve(int workers);

  // in: (w + 2c) x (h + 2c) interleaved RGB; out: w x h interleaved RGB,
  // clamped to [0, 1]. `worker` (below the reserved count) picks the engine
  // and buffers; concurrent calls need distinct workers. Returns the operations done.
  double RunTile(const float* in, int w, int h, float* out, bool tta, int worker = 0);

 private:
  // Each worker has its own primitives, built for the threads it runs with.
  struct Worker {
    std::unique_ptr<ConvEngine> engine;
    std::vector<float> turnedIn, turnedOut;
  };
  ModelPtr model_;
  int context_;
  std::vector<Worker> workers_;
};

}  // namespace w2xc
