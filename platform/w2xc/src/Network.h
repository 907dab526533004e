// One model ready to run: its convolution engine, with optional test-time
// augmentation (the average over the eight flips and transposes of a tile).
#pragma once

#include <vector>

#include "ConvEngine.h"
#include "LayerGeometry.h"
#include "Model.h"

namespace w2xc {

// Where a tile lies: its first output pixel and the size of the picture.
struct TilePlace {
  int x = 0, y = 0, width = 0, height = 0;
};

class Network {
 public:
  // `winograd` false runs every layer as a direct convolution.
  explicit Network(ModelPtr model, bool winograd = true);
  // Engines keep a reference to the geometry.
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  int Context() const { return context_; }
  // True when some layer runs as Winograd blocks.
  bool UsesWinograd() const { return geometry_.AnyWinograd(); }

  // Makes room for `workers` threads running tiles at the same time.
  void Reserve(int workers);

  // in: (w + 2c) x (h + 2c) interleaved RGB; out: w x h interleaved RGB,
  // clamped to [0, 1], for the tile at `place`. `worker` (below the reserved
  // count) picks the engine and buffers; concurrent calls need distinct
  // workers. Returns the operations done.
  double RunTile(const float* in, int w, int h, const TilePlace& place, float* out, bool tta, int worker = 0);

  // Frees every worker's buffers between passes, so that the memory of one
  // network's tiles is not held while another runs or the result is written.
  void ReleaseBuffers();

 private:
  // Each worker has its own primitives, built for the threads it runs with.
  struct Worker {
    std::unique_ptr<ConvEngine> engine;
    std::vector<float> turnedIn, turnedOut;
  };
  ModelPtr model_;
  LayerGeometry geometry_;
  int context_;
  std::vector<Worker> workers_;
};

}  // namespace w2xc
