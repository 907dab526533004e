/*
 * Builds length-limited prefix codes. `PrefixCodeLengths` widens the counts to 64-bit weights,
 * gets Huffman leaf depths from `HuffmanDepths`, and halves the weights until the deepest leaf
 * fits `maxLength`. `CanonicalCodes` then assigns canonical codes to those lengths and
 * bit-reverses them. It accepts lengths up to 15 only, so `maxLength` above 15 makes it throw.
 */
#include "PrefixCode.h"

#include <algorithm>
#include <queue>
#include <stdexcept>

namespace w2xc {
namespace {

// Depths of the leaves of a Huffman tree for the seen symbols (two or more).
std::vector<uint8_t> HuffmanDepths(const std::vector<uint64_t>& counts) {
  struct Node {
    uint64_t weight;
    int index;  // ties go by creation order, so the result never varies
  };
  auto heavier = [](const Node& a, const Node& b) {
    return a.weight != b.weight ? a.weight > b.weight : a.index > b.index;
  };
  std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
  const int symbols = static_cast<int>(counts.size());
  // Leaves take indices below `symbols` and merged nodes take indices from `symbols` up; fewer
  // than `symbols` merges happen, so the size suffices. The value -1 marks the root.
  std::vector<int> parent(static_cast<size_t>(symbols) * 2, -1);
  int next = symbols;
  for (int s = 0; s < symbols; ++s)
    if (counts[s] > 0) queue.push({counts[s], s});
  while (queue.size() > 1) {
    const Node a = queue.top();
    queue.pop();
    const Node b = queue.top();
    queue.pop();
    // The last node left in the queue is never given a parent, so it is the root.
    parent[a.index] = parent[b.index] = next;
    queue.push({a.weight + b.weight, next++});
  }
  std::vector<uint8_t> depths(symbols, 0);
  for (int s = 0; s < symbols; ++s) {
    if (counts[s] == 0) continue;
    int depth = 0;
    for (int n = s; parent[n] >= 0; n = parent[n]) ++depth;
    // Clamped only to fit a byte; any depth above `maxLength` is rejected by the caller, which
    // halves the weights and tries again.
    depths[s] = static_cast<uint8_t>(std::min(depth, 255));
  }
  return depths;
}

}  // namespace

std::vector<uint8_t> PrefixCodeLengths(const std::vector<uint32_t>& counts, int maxLength) {
  std::vector<uint64_t> weights(counts.begin(), counts.end());
  const auto seen = std::count_if(weights.begin(), weights.end(), [](uint64_t c) { return c > 0; });
  std::vector<uint8_t> lengths(counts.size(), 0);
  if (seen == 0) return lengths;
  if (seen == 1) {
    for (size_t s = 0; s < counts.size(); ++s) lengths[s] = counts[s] > 0 ? 1 : 0;
    return lengths;
  }
  // A tree no deeper than `maxLength` has at most 2^maxLength leaves.
  if (seen > (int64_t{1} << maxLength)) throw std::logic_error("too many symbols for the code length limit");
  // Too deep a tree comes from very uneven counts: halving them (seen symbols
  // stay seen) evens them out until the tree fits; equal counts always fit.
  for (;;) {
    lengths = HuffmanDepths(weights);
    if (*std::max_element(lengths.begin(), lengths.end()) <= maxLength) return lengths;
    for (uint64_t& w : weights)
      if (w > 0) w = (w + 1) / 2;
  }
}

std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  constexpr int kLongest = 15;
  int perLength[kLongest + 1] = {};
  for (uint8_t len : lengths) {
    if (len > kLongest) throw std::logic_error("prefix code longer than 15 bits");
    ++perLength[len];
  }
  // Unused symbols take no code.
  perLength[0] = 0;
  uint32_t nextCode[kLongest + 2] = {};
  uint32_t code = 0;
  for (int len = 1; len <= kLongest; ++len) {
    // Each length's first code follows the last code of the length before it, shifted left. With
    // lengths {2,1,3,3}, length 1 starts at 0, length 2 at 2 (binary 10) and length 3 at 6, so the
    // codes are 10, 0, 110 and 111.
    code = (code + perLength[len - 1]) << 1;
    nextCode[len] = code;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    const uint32_t c = nextCode[len]++;
    uint32_t reversed = 0;
    // Code 6 (110) of length 3 becomes 011, which is 3.
    for (int b = 0; b < len; ++b) reversed |= ((c >> b) & 1u) << (len - 1 - b);
    codes[s] = static_cast<uint16_t>(reversed);
  }
  return codes;
}

}  // namespace w2xc
