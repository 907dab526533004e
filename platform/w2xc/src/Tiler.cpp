#include "Tiler.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

namespace w2xc {
namespace {

struct Tile {
  int x, y, w, h;
};

// Copies the tile's input with its context; positions outside the picture
// read the nearest edge pixel (edge replication).
void GatherTile(const TileSource& source, const Tile& t, int c, std::vector<float>& in, std::vector<int>& columns) {
  const int width = source.Width(), height = source.Height();
  const int shift = source.doubled ? 1 : 0;
  const RgbImage& img = *source.image;
  const int inW = t.w + 2 * c, inH = t.h + 2 * c;
  in.resize(static_cast<size_t>(inW) * inH * 3);
  columns.resize(inW);
  for (int x = 0; x < inW; ++x) columns[x] = std::clamp(t.x + x - c, 0, width - 1) >> shift;
  float* dst = in.data();
  for (int y = 0; y < inH; ++y) {
    const int sy = std::clamp(t.y + y - c, 0, height - 1) >> shift;
    const float* row = img.px.data() + static_cast<size_t>(sy) * img.width * 3;
    for (int x = 0; x < inW; ++x, dst += 3) std::copy_n(row + columns[x] * 3, 3, dst);
  }
}

}  // namespace

std::vector<std::pair<int, int>> SplitSpan(int length, int tile) {
  std::vector<std::pair<int, int>> spans;
  if (length <= 0) return spans;
  const int count = (length + tile - 1) / tile;
  const int base = length / count, longer = length % count;
  int at = 0;
  for (int i = 0; i < count; ++i) {
    const int span = base + (i < longer ? 1 : 0);
    spans.emplace_back(at, span);
    at += span;
  }
  return spans;
}

double RunTiled(Network& net, const TileSource& source, int tileSize, bool tta, const TileSink& sink) {
  const int c = net.Context();
  const int threads = omp_get_max_threads();
  auto count = [&](int edge) {
    return SplitSpan(source.Height(), edge).size() * SplitSpan(source.Width(), edge).size();
  };
  if (tileSize <= 0) {
    // Smaller tiles for small pictures, so that every thread gets one.
    tileSize = net.UsesWinograd() ? kDefaultWinogradTileSize : kDefaultTileSize;
    while (tileSize > kMinAutoTileSize && count(tileSize) < static_cast<size_t>(threads)) tileSize -= 8;
  }
  tileSize = std::clamp(tileSize, 1, kMaxTileSize);
  std::vector<Tile> tiles;
  for (auto [ty, th] : SplitSpan(source.Height(), tileSize))
    for (auto [tx, tw] : SplitSpan(source.Width(), tileSize)) tiles.push_back({tx, ty, tw, th});

  double flops = 0;
  if (threads <= 1 || tileSize > kMaxParallelTileSize || tiles.size() < 2) {
    // One or large tiles: one after the other, each convolution spread over
    // all threads.
    std::vector<float> in, out;
    std::vector<int> columns;
    for (const Tile& t : tiles) {
      GatherTile(source, t, c, in, columns);
      out.resize(static_cast<size_t>(t.w) * t.h * 3);
      flops += net.RunTile(in.data(), t.w, t.h, {t.x, t.y, source.Width(), source.Height()}, out.data(), tta);
      sink(t.x, t.y, t.w, t.h, out.data());
    }
    return flops;
  }

  // Several tiles: one tile per thread at a time, each convolution on its own
  // thread. No barriers between layers, which on a busy machine cost far
  // more than the idle cores of a picture with fewer tiles than threads.
  net.Reserve(threads + 1);
  std::mutex failureMutex;
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
#pragma omp parallel num_threads(std::min<int>(threads, static_cast<int>(tiles.size()))) reduction(+ : flops)
  {
    const int worker = omp_get_thread_num() + 1;
    // The primitives this thread builds are then made for one thread.
    omp_set_num_threads(1);
    std::vector<float> in, out;
    std::vector<int> columns;
#pragma omp for schedule(dynamic, 1)
    for (size_t i = 0; i < tiles.size(); ++i) {
      if (failed) continue;
      try {
        const Tile& t = tiles[i];
        GatherTile(source, t, c, in, columns);
        out.resize(static_cast<size_t>(t.w) * t.h * 3);
        flops += net.RunTile(in.data(), t.w, t.h, {t.x, t.y, source.Width(), source.Height()}, out.data(), tta,
                             worker);
        sink(t.x, t.y, t.w, t.h, out.data());
      } catch (...) {
        std::lock_guard lock(failureMutex);
        if (!failed.exchange(true)) failure = std::current_exception();
      }
    }
  }
  if (failure) std::rethrow_exception(failure);
  return flops;
}

}  // namespace w2xc
