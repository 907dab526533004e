#include "LayerGeometry.h"

#include <algorithm>
#include <cstdlib>

#include "Winograd.h"

namespace w2xc {
namespace {

constexpr int kBlock = kWinogradBlock;

int Mod(int v, int m) { return ((v % m) + m) % m; }

// The whole blocks of a grid starting at `grid` (modulo the block size) that
// cover `need`, for a tile whose first output lies at `origin`.
Span Blocks(const Span& need, int origin, int grid) {
  Span s;
  s.lo = need.lo - Mod(origin + need.lo - grid, kBlock);
  s.hi = s.lo + (need.hi - s.lo + kBlock - 1) / kBlock * kBlock;
  return s;
}

// Layers whose shapes the Winograd kernels take and where they pay: the
// first layer (3 planes) and a last layer with few outputs stay direct.
bool Pays(const ConvLayer& l) {
  return !l.winograd.empty() && WinogradShapeSupported(l.inputs, l.outputs) && l.inputs >= 32 && l.outputs >= 32;
}

}  // namespace

LayerGeometry::LayerGeometry(const Model& model, bool winograd)
    : winograd_(model.layers.size(), false), grid_(model.layers.size(), 0) {
  const size_t n = model.layers.size();
  if (winograd && WinogradFast())
    for (size_t i = 0; i + 1 < n; ++i) winograd_[i] = Pays(model.layers[i]);

  // Grids chosen for tiles starting on a block boundary with a length that
  // is a whole number of blocks (the usual tiles): the fewest extra outputs,
  // spread evenly on both sides.
  constexpr int kTypical = 16 * kBlock;
  Span need{0, kTypical};
  for (size_t i = n; i-- > 0;) {
    if (winograd_[i]) {
      int best = 0;
      Span bestSpan = Blocks(need, 0, 0);
      for (int g = 1; g < kBlock; ++g) {
        const Span s = Blocks(need, 0, g);
        const auto imbalance = [&](const Span& c) { return std::abs((need.lo - c.lo) - (c.hi - need.hi)); };
        if (s.Length() < bestSpan.Length() || (s.Length() == bestSpan.Length() && imbalance(s) < imbalance(bestSpan))) {
          best = g;
          bestSpan = s;
        }
      }
      grid_[i] = best;
      need = bestSpan;
    }
    need = {need.lo - 1, need.hi + 1};
  }

  for (int origin = 0; origin < kBlock; ++origin)
    for (int length = kBlock; length < 2 * kBlock; ++length) {
      const Span input = Axis(length, origin).needed.front();
      context_ = std::max({context_, -input.lo, input.hi - length});
    }
}

bool LayerGeometry::AnyWinograd() const {
  return std::find(winograd_.begin(), winograd_.end(), true) != winograd_.end();
}

AxisLayout LayerGeometry::Axis(int length, int origin) const {
  const size_t n = winograd_.size();
  AxisLayout a;
  a.needed.resize(n + 1);
  a.computed.resize(n);
  a.needed[n] = {0, length};
  for (size_t i = n; i-- > 0;) {
    a.computed[i] = winograd_[i] ? Blocks(a.needed[i + 1], origin, grid_[i]) : a.needed[i + 1];
    a.needed[i] = {a.computed[i].lo - 1, a.computed[i].hi + 1};
  }
  return a;
}

}  // namespace w2xc
