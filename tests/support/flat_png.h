// Grey PNG pictures written directly with zlib, so that a picture of many
// pixels costs the test a few kilobytes and no picture library.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

enum class FlatPngBody { Whole, Cut };

namespace flatpng {

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutU32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

}  // namespace flatpng

// A black w x h picture (8-bit grey). Cut: the pixel data stops after a few
// bytes, so only the header is whole.
inline std::vector<uint8_t> MakeFlatPng(uint32_t w, uint32_t h, FlatPngBody body = FlatPngBody::Whole) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  flatpng::PutU32(header, w);
  flatpng::PutU32(header, h);
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8 bits, grey, deflate, no filter, no interlace
  flatpng::PutChunk(png, "IHDR", header);

  // Rows of a filter byte and w zero samples, deflated row by row.
  std::vector<uint8_t> packed(1 << 16);
  std::vector<uint8_t> idat;
  z_stream z{};
  deflateInit(&z, 9);
  const std::vector<uint8_t> row(static_cast<size_t>(w) + 1, 0);
  const uint32_t rows = body == FlatPngBody::Whole ? h : 1;
  for (uint32_t y = 0; y < rows; ++y) {
    z.next_in = const_cast<Bytef*>(row.data());
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = packed.data();
      z.avail_out = static_cast<uInt>(packed.size());
      deflate(&z, flush);
      idat.insert(idat.end(), packed.data(), packed.data() + (packed.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  if (body == FlatPngBody::Cut) idat.resize(std::min<size_t>(idat.size(), 8));
  flatpng::PutChunk(png, "IDAT", idat);
  flatpng::PutChunk(png, "IEND", {});
  return png;
}
