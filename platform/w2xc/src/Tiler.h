// Runs a network over a whole picture in tiles, each read with its context
// from the edge-replicated input: the layers' working planes stay the size of
// a tile whatever the picture's size. Each pass still reads and writes a whole
// float picture (the input, and the output the sink fills).
#pragma once

#include <functional>
#include <vector>

#include "Network.h"
#include "RgbImage.h"

namespace w2xc {

// A network input: `image`, optionally enlarged 2x by nearest neighbour on
// the fly (the enlarged picture is never built).
struct TileSource {
  const RgbImage* image = nullptr;
  bool doubled = false;
  int Width() const { return image->width << (doubled ? 1 : 0); }
  int Height() const { return image->height << (doubled ? 1 : 0); }
};

// Receives each finished tile: w x h interleaved RGB at (x, y) of the output.
// Called from several threads at once, never twice for one place.
using TileSink = std::function<void(int x, int y, int w, int h, const float* rgb)>;

// Output tile edge used when the caller asks for none: small enough that a
// tile's 128-plane activations stay near the core's caches (about 3 MB).
constexpr int kDefaultTileSize = 64;
// The same with Winograd layers, which work through a tile in small groups
// of blocks whatever its size: larger tiles compute fewer blocks twice.
constexpr int kDefaultWinogradTileSize = 96;
// Smallest edge chosen when shrinking tiles for small pictures; below it the
// 7-pixel context would cost more than the threads gain.
constexpr int kMinAutoTileSize = 32;
// Largest tile edge: bounds the work buffers (about 140 MB per 128 planes
// and buffer at 512, twice per thread when tiles run in parallel).
constexpr int kMaxTileSize = 512;
// Largest tile edge run one tile per thread; larger tiles run one at a time.
constexpr int kMaxParallelTileSize = 128;

// Splits `length` into near-equal spans of at most `tile`; every span is
// one of at most two lengths, so few tile shapes (and primitives) exist.
std::vector<std::pair<int, int>> SplitSpan(int length, int tile);

// Runs `net` over the source; the output has the source's size. `tileSize`
// 0 picks the edge. Returns the operations done.
double RunTiled(Network& net, const TileSource& source, int tileSize, bool tta, const TileSink& sink);

}  // namespace w2xc
