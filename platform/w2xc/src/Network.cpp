/*
 * Runs one model over a tile, either directly or averaged over the eight symmetries of the tile.
 * Each worker slot lazily builds its own ConvEngine on the shared model and geometry and keeps its
 * own turned buffers, so calls on distinct workers share no mutable state. Turn maps pixel
 * positions, and TurnPlace maps the tile's place in the picture, so each turned run sees the
 * coordinates of a picture turned the same way.
 */
#include "Network.h"

#include <algorithm>
#include <utility>

namespace w2xc {
namespace {

// Transform t of the eight symmetries of a w x h grid: bit 2 transposes,
// bit 0 mirrors x, bit 1 mirrors y (after the transpose). Gives the position
// of (x, y) in the transformed grid.
std::pair<int, int> Turn(int t, int x, int y, int w, int h) {
  if (t & 4) {
    std::swap(x, y);
    std::swap(w, h);
  }
  if (t & 1) x = w - 1 - x;
  if (t & 2) y = h - 1 - y;
  return {x, y};
}

// The place of a tile in the picture turned by transform t (see Turn).
TilePlace TurnPlace(int t, TilePlace p, int w, int h) {
  if (t & 4) {
    std::swap(p.x, p.y);
    std::swap(p.width, p.height);
    std::swap(w, h);
  }
  // After mirroring, the tile's last pixel becomes its first. Example: a tile at x 10, 20 wide, in
  // a 100-wide picture covers 10..29 and starts at 100 - 30 = 70.
  if (t & 1) p.x = p.width - (p.x + w);
  if (t & 2) p.y = p.height - (p.y + h);
  return p;
}

}  // namespace

// model_ is declared before geometry_, so it is moved in before the geometry reads it. One worker
// exists from the start, so worker 0 runs without Reserve.
Network::Network(ModelPtr model, bool winograd)
    : model_(std::move(model)), geometry_(*model_, winograd), context_(geometry_.Context()), workers_(1) {}

void Network::Reserve(int workers) {
  // Only grows, so existing engines are kept.
  if (static_cast<int>(workers_.size()) < workers) workers_.resize(workers);
}

void Network::ReleaseBuffers() {
  for (Worker& wk : workers_) {
    if (wk.engine) wk.engine->ReleaseBuffers();
    // Swapping with an empty vector gives the memory back, which clear alone would not.
    std::vector<float>().swap(wk.turnedIn);
    std::vector<float>().swap(wk.turnedOut);
  }
}

double Network::RunTile(const float* in, int w, int h, const TilePlace& place, float* out, bool tta, int worker) {
  Worker& wk = workers_.at(worker);
  if (!wk.engine) wk.engine = std::make_unique<ConvEngine>(model_, geometry_);
  ConvEngine& engine = *wk.engine;
  const int inW = w + 2 * context_, inH = h + 2 * context_;
  const size_t outCount = static_cast<size_t>(w) * h * 3;
  double flops = 0;
  if (!tta) {
    flops = engine.Run(in, w, h, place.x, place.y, out);
  } else {
    // The eight runs are added into `out` with weight 0.125 each, so it must start at zero.
    std::fill(out, out + outCount, 0.0f);
    wk.turnedIn.resize(static_cast<size_t>(inW) * inH * 3);
    wk.turnedOut.resize(outCount);
    for (int t = 0; t < 8; ++t) {
      const bool swapped = t & 4;
      const int tw = swapped ? inH : inW, th = swapped ? inW : inH;
      // The whole input, context included, is turned. The margin is the same on every side, so the
      // turned tile keeps it.
      for (int y = 0; y < inH; ++y)
        for (int x = 0; x < inW; ++x) {
          auto [tx, ty] = Turn(t, x, y, inW, inH);
          std::copy_n(in + (static_cast<size_t>(y) * inW + x) * 3, 3,
                      wk.turnedIn.data() + (static_cast<size_t>(ty) * tw + tx) * 3);
        }
      // When transposed, the output's width and height swap too.
      const int ow = tw - 2 * context_, oh = th - 2 * context_;
      const TilePlace turned = TurnPlace(t, place, w, h);
      flops += engine.Run(wk.turnedIn.data(), ow, oh, turned.x, turned.y, wk.turnedOut.data());
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Output pixel (x, y) is read from where the same transform placed it.
          auto [tx, ty] = Turn(t, x, y, w, h);
          const float* src = wk.turnedOut.data() + (static_cast<size_t>(ty) * ow + tx) * 3;
          float* dst = out + (static_cast<size_t>(y) * w + x) * 3;
          for (int c = 0; c < 3; ++c) dst[c] += src[c] * 0.125f;
        }
    }
  }
  // Clamping comes after the average, so augmented runs average unclamped results.
  for (size_t i = 0; i < outCount; ++i) out[i] = std::clamp(out[i], 0.0f, 1.0f);
  return flops;
}

}  // namespace w2xc
