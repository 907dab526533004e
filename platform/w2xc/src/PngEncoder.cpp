/*
 * Builds a PNG file in memory. It filters the rows, compresses them into one zlib stream in bands,
 * then writes the signature, header, colour chunks, picture data and end chunk. The caller's row
 * memory is released after filtering and the filtered buffer after compressing. Each compressed
 * piece is freed once written, so the stages do not all hold their memory at once.
 */
#include "PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ParallelDeflate.h"

namespace w2xc {
namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
// Picture data goes into chunks of at most this size.
constexpr size_t kMaxChunk = 1u << 30;

void PutBigEndian(std::string& out, uint32_t v) {
  // Converting to char keeps the low byte of each shift.
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}

// A chunk is its length, its four-byte type, the data, and a CRC-32 over the type and data.
void PutChunk(std::string& out, const char* type, const unsigned char* data, size_t size) {
  PutBigEndian(out, static_cast<uint32_t>(size));
  out.append(type, 4);
  out.append(reinterpret_cast<const char*>(data), size);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32(crc, data, static_cast<uInt>(size));
  PutBigEndian(out, static_cast<uint32_t>(crc));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutChunk(out, type, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

std::string BigEndians(std::initializer_list<uint32_t> values) {
  std::string out;
  for (uint32_t v : values) PutBigEndian(out, v);
  return out;
}

}  // namespace

std::string EncodePng(const PngShape& shape, const PngRowSource& rows, int level, int threads,
                      const std::function<void()>& release) {
  // The size is taken separately because the filtered array does not carry its own length.
  const size_t filteredSize = FilteredSize(shape.width, shape.height, shape.BytesPerPixel());
  std::unique_ptr<unsigned char[]> filtered =
      FilterRows(shape.width, shape.height, shape.BytesPerPixel(), rows, threads);
  if (release) release();
  std::vector<DeflatePiece> pieces = DeflateInBands(filtered.get(), filteredSize, level, threads);
  filtered.reset();

  size_t dataSize = 0;
  for (const DeflatePiece& piece : pieces) dataSize += piece.size;
  std::string out;
  // The 12 bytes per chunk cover length, type and CRC; the 128 covers the signature and the small
  // chunks.
  out.reserve(128 + dataSize + 12 * (pieces.size() + dataSize / kMaxChunk + 1));
  out.append(kSignature, 8);
  // Truecolour with or without alpha, no interlace.
  const char colourType = shape.channels == 4 ? 6 : 2;
  // After width and height come the bit depth, the colour type, then compression, filter and
  // interlace methods, all 0.
  PutChunk(out, "IHDR",
           BigEndians({static_cast<uint32_t>(shape.width), static_cast<uint32_t>(shape.height)}) +
               std::string{static_cast<char>(shape.bitDepth), colourType, 0, 0, 0});
  PutChunk(out, "sRGB", std::string(1, '\0'));  // perceptual rendering
  PutChunk(out, "gAMA", BigEndians({45455}));
  // White point, then red, green and blue, as x and y times 100000.
  PutChunk(out, "cHRM", BigEndians({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000}));
  for (DeflatePiece& piece : pieces) {
    // A decoder joins all IDAT data into one stream, so splits inside a piece and between pieces
    // may fall anywhere. The 1 GiB cap keeps each length within 32 bits.
    for (size_t at = 0; at < piece.size; at += kMaxChunk)
      PutChunk(out, "IDAT", piece.bytes.get() + at, std::min(kMaxChunk, piece.size - at));
    // Each piece is freed once copied, while `out` grows.
    piece.bytes.reset();
  }
  PutChunk(out, "IEND", std::string());
  return out;
}

std::string EncodePng(const PngShape& shape, const unsigned char* pixels, int level, int threads) {
  const size_t rowBytes = static_cast<size_t>(shape.width) * shape.BytesPerPixel();
  // Each row is copied from the caller's buffer at an offset of y times the width times the bytes
  // per pixel.
  return EncodePng(shape, [&](int y, unsigned char* row) { std::memcpy(row, pixels + rowBytes * y, rowBytes); },
                   level, threads);
}

}  // namespace w2xc
