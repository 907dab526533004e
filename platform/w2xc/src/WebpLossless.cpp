// WebP lossless in two readings of the rows: the first chooses a predictor
// for each 16x16 block and counts the symbols the second will write, so the
// prefix codes, which come before the pixels in the file, fit the picture
// without holding it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "PrefixCode.h"
#include "WebpArgbRows.h"
#include "WebpEncoder.h"

namespace w2xc {
namespace {

constexpr int kBlockBits = 4;  // predictor blocks of 16x16 pixels
constexpr int kBlockSide = 1 << kBlockBits;
constexpr int kModes = 14;
constexpr int kLengthCodes = 24;
constexpr int kDistanceCodes = 40;
constexpr int kLongestCopy = 4096;
// Shorter runs cost more as a copy (length, distance and their extra bits)
// than as literals of a smooth picture.
constexpr int kShortestCopy = 4;
// Distances as plane codes: the pixel above is code 1, the one to the left 2.
constexpr uint32_t kFromAbove = 1;
constexpr uint32_t kFromLeft = 2;
// Colour cache sizes tried (bits; 0 is none): the one whose counted file is
// smallest is written.
constexpr std::array<int, 3> kCacheBitsTried = {0, 6, 10};
constexpr uint32_t kOpaqueBlack = 0xff000000u;

enum Transform : uint32_t { kPredictor = 0, kSubtractGreen = 2 };

// Bits least significant first, into a string that already holds the file's
// headers.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  void Put(uint32_t bits, int count) {
    acc_ |= static_cast<uint64_t>(bits) << used_;
    used_ += count;
    if (used_ >= 32) {
      const uint32_t word = static_cast<uint32_t>(acc_);
      const char bytes[4] = {static_cast<char>(word), static_cast<char>(word >> 8), static_cast<char>(word >> 16),
                             static_cast<char>(word >> 24)};
      out_.append(bytes, 4);
      acc_ >>= 32;
      used_ -= 32;
    }
  }
  void Finish() {
    for (; used_ > 0; used_ -= 8, acc_ >>= 8) out_ += static_cast<char>(acc_);
    used_ = 0;
  }

 private:
  std::string& out_;
  uint64_t acc_ = 0;
  int used_ = 0;
};

// --- Pixels: ARGB in one word, each channel worked on alone, modulo 256.

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); }

// a - b in each channel: the high bit of each byte is set aside so that no
// borrow crosses into the next channel, then put back.
uint32_t Subtract(uint32_t a, uint32_t b) {
  constexpr uint32_t kHigh = 0x80808080u;
  return ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
}

// Red and blue less green, which they usually follow.
uint32_t SubtractGreen(uint32_t p) {
  const uint32_t g = (p >> 8) & 0xffu;
  return (p & 0xff00ff00u) | ((((p >> 16) - g) & 0xffu) << 16) | ((p - g) & 0xffu);
}

uint32_t Average2(uint32_t a, uint32_t b) { return (((a ^ b) & 0xfefefefeu) >> 1) + (a & b); }

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

uint32_t Select(uint32_t left, uint32_t top, uint32_t topLeft) {
  // Distances of the gradient estimate left + top - topLeft to left and to top.
  int toLeft = 0, toTop = 0;
  for (int s = 0; s < 32; s += 8) {
    toLeft += std::abs(Channel(top, s) - Channel(topLeft, s));
    toTop += std::abs(Channel(left, s) - Channel(topLeft, s));
  }
  return toLeft < toTop ? left : top;
}

uint32_t ClampAddSubtractFull(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8)
    out |= static_cast<uint32_t>(Clamp255(Channel(a, s) + Channel(b, s) - Channel(c, s))) << s;
  return out;
}

uint32_t ClampAddSubtractHalf(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    const int va = Channel(a, s);
    out |= static_cast<uint32_t>(Clamp255(va + (va - Channel(b, s)) / 2)) << s;
  }
  return out;
}

template <int Mode>
uint32_t Predict(uint32_t l, uint32_t t, uint32_t tl, uint32_t tr) {
  if constexpr (Mode == 0) return kOpaqueBlack;
  if constexpr (Mode == 1) return l;
  if constexpr (Mode == 2) return t;
  if constexpr (Mode == 3) return tr;
  if constexpr (Mode == 4) return tl;
  if constexpr (Mode == 5) return Average2(Average2(l, tr), t);
  if constexpr (Mode == 6) return Average2(l, tl);
  if constexpr (Mode == 7) return Average2(l, t);
  if constexpr (Mode == 8) return Average2(tl, t);
  if constexpr (Mode == 9) return Average2(t, tr);
  if constexpr (Mode == 10) return Average2(Average2(l, tl), Average2(t, tr));
  if constexpr (Mode == 11) return Select(l, t, tl);
  if constexpr (Mode == 12) return ClampAddSubtractFull(l, t, tl);
  if constexpr (Mode == 13) return ClampAddSubtractHalf(Average2(l, t), tl);
  return kOpaqueBlack;
}

// Residuals of pixels [x0, x1) of a row below another (x0 >= 1) by one mode.
// The rightmost pixel's top-right neighbour is the row's first pixel.
using ResidualFn = void (*)(const uint32_t* cur, const uint32_t* above, int width, int x0, int x1, uint32_t* out);

template <int Mode>
void ModeResiduals(const uint32_t* cur, const uint32_t* above, int width, int x0, int x1, uint32_t* out) {
  for (int x = x0; x < x1; ++x) {
    const uint32_t tr = x + 1 < width ? above[x + 1] : cur[0];
    out[x] = Subtract(cur[x], Predict<Mode>(cur[x - 1], above[x], above[x - 1], tr));
  }
}

template <int... Modes>
constexpr std::array<ResidualFn, sizeof...(Modes)> ResidualTable(std::integer_sequence<int, Modes...>) {
  return {&ModeResiduals<Modes>...};
}
constexpr auto kResiduals = ResidualTable(std::make_integer_sequence<int, kModes>{});

// A residual's size to the predictor search: how far each channel is from 0.
uint32_t ResidualCost(uint32_t r) {
  uint32_t cost = 0;
  for (int s = 0; s < 32; s += 8) {
    const int v = Channel(r, s);
    cost += static_cast<uint32_t>(v < 128 ? v : 256 - v);
  }
  return cost;
}

// The residual row: the first row predicts from the left (its first pixel from
// opaque black), the first column from above, the rest by their block's mode.
void RowResiduals(const uint32_t* cur, const uint32_t* above, int width, const uint8_t* modes, uint32_t* out) {
  if (!above) {
    out[0] = Subtract(cur[0], kOpaqueBlack);
    for (int x = 1; x < width; ++x) out[x] = Subtract(cur[x], cur[x - 1]);
    return;
  }
  out[0] = Subtract(cur[0], above[0]);
  for (int x0 = 0; x0 < width; x0 += kBlockSide) {
    const int x1 = std::min(width, x0 + kBlockSide);
    kResiduals[modes[x0 >> kBlockBits]](cur, above, width, std::max(x0, 1), x1, out);
  }
}

// --- Symbols: literals, colour cache hits and copies.

struct LengthPrefix {
  int code;
  int extraBits;
  uint32_t extra;
};

// A length or distance value (1 and up) as its prefix code and extra bits.
LengthPrefix ToPrefix(uint32_t value) {
  const uint32_t d = value - 1;
  if (d < 4) return {static_cast<int>(d), 0, 0};
  const int high = std::bit_width(d) - 1;
  const int second = static_cast<int>((d >> (high - 1)) & 1);
  const int extraBits = high - 1;
  return {2 * high + second, extraBits, d & ((1u << extraBits) - 1)};
}

class ColorCache {
 public:
  explicit ColorCache(int bits) : bits_(bits), colors_(bits ? size_t{1} << bits : 0, 0) {}
  int bits() const { return bits_; }
  int Size() const { return bits_ ? 1 << bits_ : 0; }
  int Index(uint32_t argb) const { return static_cast<int>((0x1e35a7bdu * argb) >> (32 - bits_)); }
  bool Holds(uint32_t argb, int index) const { return colors_[index] == argb; }
  void Insert(uint32_t argb) {
    if (bits_) colors_[Index(argb)] = argb;
  }

 private:
  int bits_;
  std::vector<uint32_t> colors_;
};

// Splits a residual row into literals and copies (from the pixel to the left
// or from above); `above` is the previous residual row, or null for the first.
template <class Sink>
void ParseRow(const uint32_t* res, const uint32_t* above, int width, Sink& sink) {
  int x = 0;
  while (x < width) {
    int best = 0;
    uint32_t distance = 0;
    if (x > 0 || above) {
      const uint32_t before = x > 0 ? res[x - 1] : above[width - 1];
      int n = 0;
      while (x + n < width && n < kLongestCopy && res[x + n] == before) ++n;
      best = n;
      distance = kFromLeft;
    }
    if (above) {
      int n = 0;
      while (x + n < width && n < kLongestCopy && res[x + n] == above[x + n]) ++n;
      if (n > best) {
        best = n;
        distance = kFromAbove;
      }
    }
    if (best >= kShortestCopy) {
      sink.Copy(res + x, best, distance);
      x += best;
    } else {
      sink.Literal(res[x]);
      ++x;
    }
  }
}

struct Histograms {
  explicit Histograms(int cacheSize)
      : green(256 + kLengthCodes + cacheSize), red(256), blue(256), alpha(256), distance(kDistanceCodes) {}
  std::vector<uint32_t> green, red, blue, alpha, distance;
  uint64_t extraBits = 0;
};

// Counts what a writer with this cache would write.
class SymbolCounter {
 public:
  explicit SymbolCounter(int cacheBits) : cache_(cacheBits), counts_(cache_.Size()) {}
  int cacheBits() const { return cache_.bits(); }
  const Histograms& counts() const { return counts_; }

  void Literal(uint32_t argb) {
    if (cache_.bits()) {
      const int index = cache_.Index(argb);
      if (cache_.Holds(argb, index)) {
        ++counts_.green[256 + kLengthCodes + index];
        return;
      }
      cache_.Insert(argb);
    }
    ++counts_.green[Channel(argb, 8)];
    ++counts_.red[Channel(argb, 16)];
    ++counts_.blue[Channel(argb, 0)];
    ++counts_.alpha[Channel(argb, 24)];
  }
  void Copy(const uint32_t* pixels, int length, uint32_t distance) {
    const LengthPrefix len = ToPrefix(static_cast<uint32_t>(length));
    const LengthPrefix dist = ToPrefix(distance);
    ++counts_.green[256 + len.code];
    ++counts_.distance[dist.code];
    counts_.extraBits += static_cast<uint64_t>(len.extraBits) + dist.extraBits;
    for (int i = 0; i < length; ++i) cache_.Insert(pixels[i]);
  }

 private:
  ColorCache cache_;
  Histograms counts_;
};

// A prefix code as written: a single used symbol takes no bits.
struct PrefixCode {
  std::vector<uint8_t> lengths;
  std::vector<uint16_t> codes;
  bool single = false;

  explicit PrefixCode(const std::vector<uint32_t>& counts, int maxLength = 15)
      : lengths(PrefixCodeLengths(counts, maxLength)), codes(CanonicalCodes(lengths)) {
    single = std::count_if(lengths.begin(), lengths.end(), [](uint8_t l) { return l > 0; }) <= 1;
  }
  void Write(BitWriter& out, int symbol) const {
    if (!single) out.Put(codes[symbol], lengths[symbol]);
  }
  uint64_t Bits(const std::vector<uint32_t>& counts) const {
    if (single) return 0;
    uint64_t bits = 0;
    for (size_t s = 0; s < counts.size(); ++s) bits += static_cast<uint64_t>(counts[s]) * lengths[s];
    return bits;
  }
};

struct CodeGroup {
  explicit CodeGroup(const Histograms& h)
      : green(h.green), red(h.red), blue(h.blue), alpha(h.alpha), distance(h.distance) {}
  PrefixCode green, red, blue, alpha, distance;

  uint64_t DataBits(const Histograms& h) const {
    return green.Bits(h.green) + red.Bits(h.red) + blue.Bits(h.blue) + alpha.Bits(h.alpha) +
           distance.Bits(h.distance) + h.extraBits;
  }
};

// Writes the symbols with the chosen codes.
class SymbolWriter {
 public:
  SymbolWriter(int cacheBits, const CodeGroup& codes, BitWriter& out) : cache_(cacheBits), codes_(codes), out_(out) {}

  void Literal(uint32_t argb) {
    if (cache_.bits()) {
      const int index = cache_.Index(argb);
      if (cache_.Holds(argb, index)) {
        codes_.green.Write(out_, 256 + kLengthCodes + index);
        return;
      }
      cache_.Insert(argb);
    }
    codes_.green.Write(out_, Channel(argb, 8));
    codes_.red.Write(out_, Channel(argb, 16));
    codes_.blue.Write(out_, Channel(argb, 0));
    codes_.alpha.Write(out_, Channel(argb, 24));
  }
  void Copy(const uint32_t* pixels, int length, uint32_t distance) {
    const LengthPrefix len = ToPrefix(static_cast<uint32_t>(length));
    const LengthPrefix dist = ToPrefix(distance);
    codes_.green.Write(out_, 256 + len.code);
    out_.Put(len.extra, len.extraBits);
    codes_.distance.Write(out_, dist.code);
    out_.Put(dist.extra, dist.extraBits);
    for (int i = 0; i < length; ++i) cache_.Insert(pixels[i]);
  }

 private:
  ColorCache cache_;
  const CodeGroup& codes_;
  BitWriter& out_;
};

// --- Prefix codes in the file.

constexpr std::array<int, 19> kCodeLengthOrder = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

struct LengthToken {
  int symbol;
  int extraBits;
  uint32_t extra;
};

// Code lengths as the code-length alphabet spells them: 16 repeats the last
// length 3..6 times, 17 and 18 write 3..10 and 11..138 zeros.
std::vector<LengthToken> LengthTokens(const std::vector<uint8_t>& lengths) {
  std::vector<LengthToken> tokens;
  const size_t n = lengths.size();
  for (size_t i = 0; i < n;) {
    const int v = lengths[i];
    size_t run = 1;
    while (i + run < n && lengths[i + run] == v) ++run;
    i += run;
    if (v == 0) {
      for (; run >= 11; run -= std::min<size_t>(run, 138))
        tokens.push_back({18, 7, static_cast<uint32_t>(std::min<size_t>(run, 138) - 11)});
      if (run >= 3) {
        tokens.push_back({17, 3, static_cast<uint32_t>(run - 3)});
        run = 0;
      }
    } else {
      tokens.push_back({v, 0, 0});
      --run;
      for (; run >= 3; run -= std::min<size_t>(run, 6))
        tokens.push_back({16, 2, static_cast<uint32_t>(std::min<size_t>(run, 6) - 3)});
    }
    for (; run > 0; --run) tokens.push_back({v, 0, 0});
  }
  return tokens;
}

void WriteCode(BitWriter& out, const PrefixCode& code) {
  std::vector<int> used;
  for (size_t s = 0; s < code.lengths.size(); ++s)
    if (code.lengths[s] > 0) used.push_back(static_cast<int>(s));
  if (used.empty()) used.push_back(0);  // an unused code: symbol 0 alone
  if (used.size() <= 2 && used.back() < 256) {
    out.Put(1, 1);  // simple
    out.Put(static_cast<uint32_t>(used.size() - 1), 1);
    const bool wide = used[0] > 1;
    out.Put(wide ? 1 : 0, 1);
    out.Put(static_cast<uint32_t>(used[0]), wide ? 8 : 1);
    if (used.size() == 2) out.Put(static_cast<uint32_t>(used[1]), 8);
    return;
  }
  const std::vector<LengthToken> tokens = LengthTokens(code.lengths);
  std::vector<uint32_t> counts(kCodeLengthOrder.size(), 0);
  for (const LengthToken& t : tokens) ++counts[t.symbol];
  const PrefixCode lengthCode(counts, 7);
  out.Put(0, 1);  // normal
  int written = static_cast<int>(kCodeLengthOrder.size());
  while (written > 4 && lengthCode.lengths[kCodeLengthOrder[written - 1]] == 0) --written;
  out.Put(static_cast<uint32_t>(written - 4), 4);
  for (int i = 0; i < written; ++i) out.Put(lengthCode.lengths[kCodeLengthOrder[i]], 3);
  out.Put(0, 1);  // lengths for the whole alphabet follow
  for (const LengthToken& t : tokens) {
    lengthCode.Write(out, t.symbol);
    out.Put(t.extra, t.extraBits);
  }
}

void WriteCodes(BitWriter& out, const CodeGroup& codes) {
  WriteCode(out, codes.green);
  WriteCode(out, codes.red);
  WriteCode(out, codes.blue);
  WriteCode(out, codes.alpha);
  WriteCode(out, codes.distance);
}

// The predictor modes as a picture of their own (the mode in green), literals
// only: it is small.
void WriteModePicture(BitWriter& out, const std::vector<uint8_t>& modes) {
  Histograms counts(0);
  for (uint8_t m : modes) {
    ++counts.green[m];
    ++counts.red[0];
    ++counts.blue[0];
    ++counts.alpha[255];
  }
  const CodeGroup codes(counts);
  out.Put(0, 1);  // no colour cache
  WriteCodes(out, codes);
  for (uint8_t m : modes) {
    codes.green.Write(out, m);
    codes.red.Write(out, 0);
    codes.blue.Write(out, 0);
    codes.alpha.Write(out, 255);
  }
}

// --- Reading the rows.

// Rows as ARGB with green taken from red and blue, a band of predictor blocks
// at a time, with the row above the band kept for prediction.
class BandReader {
 public:
  BandReader(const WebpShape& shape, const WebpRowSource& rows)
      : width_(static_cast<size_t>(shape.width)), rows_(shape, rows), band_(width_ * (kBlockSide + 1)) {}

  // Reads rows [y0, y0 + count); Row(-1) is then the row above y0.
  void Read(int y0, int count) {
    if (y0 > 0) std::copy_n(band_.begin() + static_cast<ptrdiff_t>(width_ * last_), width_, band_.begin());
    for (int r = 0; r < count; ++r) {
      uint32_t* out = band_.data() + width_ * (r + 1);
      rows_.Read(y0 + r, out);
      for (size_t x = 0; x < width_; ++x) {
        if (out[x] >> 24 != 255) alphaUsed_ = true;
        out[x] = SubtractGreen(out[x]);
      }
    }
    last_ = count;
  }
  const uint32_t* Row(int r) const { return band_.data() + width_ * (r + 1); }
  bool alphaUsed() const { return alphaUsed_; }

 private:
  size_t width_;
  WebpArgbRows rows_;
  std::vector<uint32_t> band_;
  int last_ = 0;
  bool alphaUsed_ = false;
};

// The mode of each block of a band whose residuals are smallest.
void ChooseModes(const BandReader& band, int y0, int count, int width, uint8_t* modes) {
  const int blocks = (width + kBlockSide - 1) >> kBlockBits;
  std::vector<uint64_t> cost(static_cast<size_t>(blocks) * kModes, 0);
  // Each mode on a thread of its own, for the whole band.
#pragma omp parallel for schedule(dynamic, 1) if (static_cast<int64_t>(width) * count >= 65536)
  for (int m = 0; m < kModes; ++m) {
    std::vector<uint32_t> res(static_cast<size_t>(width));
    for (int r = 0; r < count; ++r) {
      if (y0 + r == 0) continue;  // the first row predicts from the left whatever the mode
      kResiduals[m](band.Row(r), band.Row(r - 1), width, 1, width, res.data());
      for (int b = 0; b < blocks; ++b) {
        const int x1 = std::min(width, (b + 1) << kBlockBits);
        uint64_t sum = 0;
        for (int x = std::max(1, b << kBlockBits); x < x1; ++x) sum += ResidualCost(res[x]);
        cost[static_cast<size_t>(b) * kModes + m] += sum;
      }
    }
  }
  for (int b = 0; b < blocks; ++b) {
    const uint64_t* c = &cost[static_cast<size_t>(b) * kModes];
    modes[b] = static_cast<uint8_t>(std::min_element(c, c + kModes) - c);
  }
}

// One reading of the rows: residuals by the modes (chosen on the way when
// `choose`), handed row by row to `sink`.
template <class Sink>
void ReadResiduals(const WebpShape& shape, const WebpRowSource& rows, std::vector<uint8_t>& modes, bool choose,
                   Sink& sink, bool* alphaUsed, const std::function<void(int y)>& rowsTaken) {
  const int width = shape.width;
  const int blocks = (width + kBlockSide - 1) >> kBlockBits;
  BandReader band(shape, rows);
  std::vector<uint32_t> resAbove(static_cast<size_t>(width)), res(static_cast<size_t>(width));
  for (int y0 = 0; y0 < shape.height; y0 += kBlockSide) {
    const int count = std::min(kBlockSide, shape.height - y0);
    band.Read(y0, count);
    if (rowsTaken) rowsTaken(y0 + count);
    uint8_t* bandModes = modes.data() + static_cast<size_t>(y0 >> kBlockBits) * blocks;
    if (choose) ChooseModes(band, y0, count, width, bandModes);
    for (int r = 0; r < count; ++r) {
      const bool first = y0 + r == 0;
      RowResiduals(band.Row(r), first ? nullptr : band.Row(r - 1), width, bandModes, res.data());
      sink(res.data(), first ? nullptr : resAbove.data());
      res.swap(resAbove);
    }
  }
  if (alphaUsed) *alphaUsed = band.alphaUsed();
}

void PutLittleEndian(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace

std::string EncodeLosslessWebp(const WebpShape& shape, const WebpRowSource& rows,
                               const std::function<void(int y)>& rowsTaken) {
  if (shape.width < 1 || shape.height < 1 || shape.width > kWebpLargestSide || shape.height > kWebpLargestSide)
    throw std::runtime_error("a WebP picture has 1 to " + std::to_string(kWebpLargestSide) +
                             " pixels on a side, not " + std::to_string(shape.width) + "x" +
                             std::to_string(shape.height));
  if (shape.channels != 3 && shape.channels != 4) throw std::logic_error("WebP rows have 3 or 4 channels");
  const int width = shape.width;
  const int blocksX = (width + kBlockSide - 1) >> kBlockBits;
  const int blocksY = (shape.height + kBlockSide - 1) >> kBlockBits;
  std::vector<uint8_t> modes(static_cast<size_t>(blocksX) * blocksY, 0);

  // First reading: modes, and the symbols each cache size would give.
  std::vector<SymbolCounter> counters;
  for (int bits : kCacheBitsTried) counters.emplace_back(bits);
  bool alphaUsed = false;
  auto count = [&](const uint32_t* res, const uint32_t* above) {
    for (SymbolCounter& c : counters) ParseRow(res, above, width, c);
  };
  ReadResiduals(shape, rows, modes, true, count, &alphaUsed, {});
  const SymbolCounter* chosen = nullptr;
  uint64_t fewest = 0;
  for (const SymbolCounter& c : counters) {
    CodeGroup codes(c.counts());
    // The header's own bits (the cache's green lengths) are small beside the data.
    const uint64_t bits = codes.DataBits(c.counts()) + static_cast<uint64_t>(ColorCache(c.cacheBits()).Size()) * 2;
    if (!chosen || bits < fewest) {
      chosen = &c;
      fewest = bits;
    }
  }
  const CodeGroup codes(chosen->counts());
  const int cacheBits = chosen->cacheBits();

  // The headers: RIFF, the lossless chunk with its sizes filled in at the end.
  std::string file("RIFF\0\0\0\0WEBPVP8L\0\0\0\0", 20);
  file.reserve(file.size() + static_cast<size_t>(codes.DataBits(chosen->counts()) / 8) + modes.size() * 2 + 65536);
  file += '\x2f';
  BitWriter out(file);
  out.Put(static_cast<uint32_t>(width - 1), 14);
  out.Put(static_cast<uint32_t>(shape.height - 1), 14);
  out.Put(alphaUsed ? 1 : 0, 1);
  out.Put(0, 3);  // version
  out.Put(1, 1);
  out.Put(kSubtractGreen, 2);
  out.Put(1, 1);
  out.Put(kPredictor, 2);
  out.Put(kBlockBits - 2, 3);
  WriteModePicture(out, modes);
  out.Put(0, 1);  // no more transforms
  if (cacheBits) {
    out.Put(1, 1);
    out.Put(static_cast<uint32_t>(cacheBits), 4);
  } else {
    out.Put(0, 1);
  }
  out.Put(0, 1);  // one code group for the whole picture
  WriteCodes(out, codes);

  // Second reading: the pixels.
  SymbolWriter writer(cacheBits, codes, out);
  auto write = [&](const uint32_t* res, const uint32_t* above) { ParseRow(res, above, width, writer); };
  ReadResiduals(shape, rows, modes, false, write, nullptr, rowsTaken);
  out.Finish();

  const size_t chunk = file.size() - 20;
  if (chunk % 2) file += '\0';
  if (file.size() - 8 > UINT32_MAX) throw std::runtime_error("the WebP file would exceed 4 GB");
  PutLittleEndian(file, 4, static_cast<uint32_t>(file.size() - 8));
  PutLittleEndian(file, 16, static_cast<uint32_t>(chunk));
  return file;
}

}  // namespace w2xc
