// Picture decoding for bitmaps: bytes in, premultiplied BGRA out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SOUI {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;  // premultiplied, rows of width x 4 bytes
};

// Decodes the first frame of a PNG, JPEG, BMP, GIF, TIFF or ICO held in
// memory. Other content is refused, so bytes never choose a coder that reads
// further files or runs programs.
bool DecodePicture(const void* data, size_t size, DecodedPicture& out);

// An icon picture of about edge x edge pixels: of an ICO the frame of that size
// (else the smallest larger one, else the largest); other pictures as DecodePicture.
bool DecodeIconPicture(const void* data, size_t size, int edge, DecodedPicture& out);

}  // namespace SOUI
