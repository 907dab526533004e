/*
 * Walks the chunk list that follows the 8-byte signature and collects the byte runs that lie
 * between text chunks, then joins those runs into out. The signature and every other chunk are
 * copied unchanged and in their original order.
 */
#include "PngText.h"

#include <cstring>
#include <utility>
#include <vector>

namespace pictureformat {
namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kChunkOverhead = 12;  // length, type and checksum

bool IsText(const uint8_t* type) {
  for (const char* text : {"tEXt", "zTXt", "iTXt"})
    if (std::memcmp(type, text, 4) == 0) return true;
  return false;
}

}  // namespace

bool WithoutTextChunks(const uint8_t* data, size_t size, std::string& out) {
  std::vector<std::pair<size_t, size_t>> kept;  // [begin, end) runs of bytes
  size_t keptFrom = 0;
  bool found = false;
  if (size < kSignatureSize) return false;
  size_t at = kSignatureSize;
  while (size - at >= kChunkOverhead) {
    const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                            uint32_t(data[at + 3]);
    // A declared length that reaches past the data stops the walk, and the tail run added after
    // the loop keeps everything from keptFrom on. For example, with size 100 and a chunk at 8
    // declaring 200 bytes, 200 > 80, so [8, 100) is kept.
    if (length > size - at - kChunkOverhead) break;
    const size_t next = at + kChunkOverhead + length;
    if (IsText(data + at + 4)) {
      found = true;
      // The run from keptFrom up to this chunk's start is kept. It is empty when two text chunks
      // are adjacent.
      if (at > keptFrom) kept.emplace_back(keptFrom, at);
      keptFrom = next;
    }
    at = next;
  }
  if (!found) return false;
  if (keptFrom < size) kept.emplace_back(keptFrom, size);
  out.clear();
  for (const auto& [begin, end] : kept) out.append(reinterpret_cast<const char*>(data) + begin, end - begin);
  return true;
}

}  // namespace pictureformat
