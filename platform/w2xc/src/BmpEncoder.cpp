/*
 * Builds a whole 24-bit BMP in one string. The 14-byte file header and the 124-byte info header
 * are appended first. The string is then grown to its final size, and each row the source fills is
 * swapped from RGB to BGR and written straight into its bottom-up slot.
 */
#include "BmpEncoder.h"

#include <cstdint>
#include <vector>

namespace w2xc {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 124;
constexpr uint32_t kImagesIntent = 4;  // LCS_GM_IMAGES: perceptual

void PutLittleEndian(std::string& out, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
}

}  // namespace

std::string EncodeBmp(int width, int height, const BmpRowSource& rows, const std::function<void(int y)>& rowsTaken) {
  // Each row is padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to 16.
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  const size_t pixelBytes = rowBytes * static_cast<size_t>(height);
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  std::string out;
  out.reserve(offset + pixelBytes);
  out += "BM";
  PutLittleEndian(out, static_cast<uint32_t>(offset + pixelBytes));
  PutLittleEndian(out, 0);
  PutLittleEndian(out, offset);
  PutLittleEndian(out, kInfoHeaderSize);
  PutLittleEndian(out, static_cast<uint32_t>(width));
  PutLittleEndian(out, static_cast<uint32_t>(height));  // positive: bottom row first
  PutLittleEndian(out, 1, 2);                           // planes
  PutLittleEndian(out, 24, 2);                          // bits per pixel
  PutLittleEndian(out, 0);                              // no compression
  PutLittleEndian(out, static_cast<uint32_t>(pixelBytes));
  for (int i = 0; i < 4; ++i) PutLittleEndian(out, 0);  // resolution, colours used and important
  // Red, green, blue and alpha masks fill their fixed slots in the 124-byte header.
  for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) PutLittleEndian(out, mask);
  out += "BGRs";                  // sRGB, as the header stores it
  out.append(36 + 12, '\0');      // end points and gamma, unused with sRGB
  PutLittleEndian(out, kImagesIntent);
  out.append(12, '\0');           // no profile, reserved
  // Growing to full size before any row arrives lets row y go straight to its bottom-up place,
  // height - 1 - y rows past the headers, with no bytes moved later.
  out.resize(offset + pixelBytes);
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    rows(y, rgb.data());
    char* px = out.data() + offset + rowBytes * static_cast<size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      px[3 * x] = static_cast<char>(rgb[3 * x + 2]);
      px[3 * x + 1] = static_cast<char>(rgb[3 * x + 1]);
      px[3 * x + 2] = static_cast<char>(rgb[3 * x]);
    }
    // Reports only after each full group of 64 rows. With a height of 100 it is called once, with
    // 64; the last 36 rows are never reported.
    if (rowsTaken && (y + 1) % 64 == 0) rowsTaken(y + 1);
  }
  return out;
}

}  // namespace w2xc
