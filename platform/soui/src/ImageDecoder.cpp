/*
 * Decodes picture bytes with Magick++ after SniffPictureFormat has named the format, so the coder
 * is fixed by that name rather than chosen by Magick's own detection. Only the first frame is
 * read, and it is turned into premultiplied BGRA. For icons, DecodeIconPicture picks the directory
 * entry of the wanted size and builds a one-entry icon around it before decoding.
 */
#include "ImageDecoder.h"

#include <Magick++.h>

#include "pictureformat/PictureFormat.h"

#include <cstring>
#include <mutex>

namespace SOUI {
namespace {

// call_once sets the library up exactly once, even when several threads decode at the same time.
void InitMagickOnce() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// Premultiplied BGRA of a decoded image.
bool ToPicture(Magick::Image& image, DecodedPicture& out) {
  const int w = static_cast<int>(image.columns());
  const int h = static_cast<int>(image.rows());
  if (w <= 0 || h <= 0) return false;
  out.width = w;
  out.height = h;
  out.bgra.assign(static_cast<size_t>(w) * h * 4, 0);
  image.write(0, 0, w, h, "BGRA", Magick::CharPixel, out.bgra.data());
  // Pictures without an alpha channel get full opacity.
  if (!image.matte()) {
    for (size_t i = 3; i < out.bgra.size(); i += 4) out.bgra[i] = 255;
  }
  // Premultiplies with rounding: a channel of 200 under alpha 128 becomes (200*128+127)/255 = 100,
  // and opaque pixels are left alone.
  for (size_t i = 0; i < out.bgra.size(); i += 4) {
    const unsigned a = out.bgra[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) out.bgra[i + c] = static_cast<uint8_t>((out.bgra[i + c] * a + 127) / 255);
  }
  return true;
}

// Decodes the first frame of a picture whose coder SniffPictureFormat named.
bool DecodeFrame(const void* data, size_t size, const char* format, DecodedPicture& out) {
  InitMagickOnce();
  try {
    Magick::Image image;
    image.quiet(true);  // warnings (odd colour profiles) are no failure
    image.magick(format);
    // subImage and subRange limit the read to the first frame.
    image.subImage(0);
    image.subRange(1);
    image.read(Magick::Blob(data, size));
    return ToPicture(image, out);
  } catch (const std::exception&) {
    return false;
  }
}

// The ICO directory entry whose width is `edge`, else the smallest wider one, else the widest.
size_t PickIconFrame(const uint8_t* p, size_t size, int edge) {
  // The entry count is the little-endian word at offset 4. The loop also stops at the first entry
  // that is not wholly inside the data, and with no entries index 0 is returned.
  const size_t count = size >= 6 ? (p[4] | (p[5] << 8)) : 0;
  // Exact or wider widths rank by how much wider they are, and narrower ones rank after all of
  // those, the widest first. For edge 32, widths 16, 48 and 64 rank 1016, 16 and 32, so 48 wins;
  // on a tie the earlier entry stays.
  auto rank = [edge](int w) { return w >= edge ? w - edge : 1000 + edge - w; };
  size_t best = 0;
  int bestRank = -1;
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
    const int r = rank(p[6 + 16 * i] ? p[6 + 16 * i] : 256);  // a width of 0 stands for 256
    if (bestRank < 0 || r < bestRank) {
      best = i;
      bestRank = r;
    }
  }
  return best;
}

}  // namespace

bool DecodePicture(const void* data, size_t size, DecodedPicture& out) {
  if (!data || size == 0) return false;
  const char* format = pictureformat::SniffPictureFormat(static_cast<const uint8_t*>(data), size);
  return format && DecodeFrame(data, size, format, out);
}

bool DecodeIconPicture(const void* data, size_t size, int edge, DecodedPicture& out) {
  if (!data || size == 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const char* format = pictureformat::SniffPictureFormat(bytes, size);
  if (!format) return false;
  if (std::strcmp(format, "ICO") != 0) return DecodeFrame(data, size, format, out);
  // The coder always yields an icon's first frame: decode the chosen one as an icon of its own.
  const size_t entry = 6 + 16 * PickIconFrame(bytes, size, edge);
  if (entry + 16 > size) return false;
  auto u32 = [&](size_t at) {
    return static_cast<size_t>(bytes[at]) | (static_cast<size_t>(bytes[at + 1]) << 8) |
           (static_cast<size_t>(bytes[at + 2]) << 16) | (static_cast<size_t>(bytes[at + 3]) << 24);
  };
  const size_t length = u32(entry + 8), offset = u32(entry + 12);
  // The check is written as a subtraction so that offset plus length cannot overflow.
  if (offset > size || length > size - offset) return false;
  // The rebuilt icon is the header with count 1, then the entry's first 12 bytes, then the data
  // offset 22 that points just past the one entry, then the picture data.
  std::vector<uint8_t> single(bytes, bytes + 6);
  single[4] = 1;
  single[5] = 0;
  single.insert(single.end(), bytes + entry, bytes + entry + 12);
  const uint32_t at = 6 + 16;
  for (int i = 0; i < 4; ++i) single.push_back(static_cast<uint8_t>(at >> (8 * i)));
  single.insert(single.end(), bytes + offset, bytes + offset + length);
  return DecodeFrame(single.data(), single.size(), format, out);
}

}  // namespace SOUI
