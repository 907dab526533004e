// Which layers of a model run as Winograd blocks, and which pixels each layer
// computes for a tile. Winograd blocks lie on a grid fixed in picture
// coordinates, so every output is computed by the same block, from the same
// inputs, in the same order whatever the tiling: results do not depend on
// the tile size. Tiles therefore compute whole blocks around what they need,
// and read a wider context than the direct convolutions alone would.
#pragma once

#include <vector>

#include "Model.h"

namespace w2xc {

// [lo, hi) along one axis, relative to the tile's first output.
struct Span {
  int lo = 0, hi = 0;
  int Length() const { return hi - lo; }
};

// One axis of a tile.
struct AxisLayout {
  // needed[i]: the outputs of layer i - 1 that layer i reads (needed[0] is the
  // network's input, needed[layers] the tile itself).
  std::vector<Span> needed;
  // computed[i]: the outputs layer i computes (whole blocks for a Winograd
  // layer, otherwise needed[i + 1]).
  std::vector<Span> computed;
};

class LayerGeometry {
 public:
  // `winograd` false keeps every layer direct.
  LayerGeometry(const Model& model, bool winograd);

  bool Winograd(size_t layer) const { return winograd_[layer]; }
  bool AnyWinograd() const;
  // The input margin each side of a tile, enough for every tile position.
  int Context() const { return context_; }
  // A tile of `length` outputs whose first output lies at picture coordinate
  // `origin` (any integer: turned pictures use their own coordinates).
  AxisLayout Axis(int length, int origin) const;

 private:
  std::vector<bool> winograd_;
  std::vector<int> grid_;  // where a layer's blocks start, modulo the block size
  int context_ = 0;
};

}  // namespace w2xc
