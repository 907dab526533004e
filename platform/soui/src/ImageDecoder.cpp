#include "ImageDecoder.h"

#include <Magick++.h>

#include <cstring>
#include <fstream>
#include <mutex>

namespace SOUI {
namespace {

void InitMagickOnce() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// The coder named by the leading bytes, or null for anything we do not take.
const char* SniffFormat(const uint8_t* p, size_t n) {
  auto starts = [&](const char* sig, size_t len) { return n >= len && std::memcmp(p, sig, len) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "PNG";
  if (starts("\xff\xd8\xff", 3)) return "JPEG";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "GIF";
  if (starts("BM", 2)) return "BMP";
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return "TIFF";
  if (starts("\0\0\1\0", 4)) return "ICO";
  return nullptr;
}

}  // namespace

bool DecodePicture(const void* data, size_t size, DecodedPicture& out) {
  if (!data || size == 0) return false;
  const char* format = SniffFormat(static_cast<const uint8_t*>(data), size);
  if (!format) return false;
  InitMagickOnce();
  try {
    Magick::Image image;
    image.quiet(true);  // warnings (odd colour profiles) are no failure
    image.magick(format);
    image.subImage(0);
    image.subRange(1);
    image.read(Magick::Blob(data, size));
    const int w = static_cast<int>(image.columns());
    const int h = static_cast<int>(image.rows());
    if (w <= 0 || h <= 0) return false;
    out.width = w;
    out.height = h;
    out.bgra.assign(static_cast<size_t>(w) * h * 4, 0);
    image.write(0, 0, w, h, "BGRA", Magick::CharPixel, out.bgra.data());
    if (!image.matte()) {
      for (size_t i = 3; i < out.bgra.size(); i += 4) out.bgra[i] = 255;
    }
    for (size_t i = 0; i < out.bgra.size(); i += 4) {
      const unsigned a = out.bgra[i + 3];
      if (a == 255) continue;
      for (int c = 0; c < 3; ++c) out.bgra[i + c] = static_cast<uint8_t>((out.bgra[i + c] * a + 127) / 255);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff len = in.tellg();
  if (len < 0) return false;
  in.seekg(0);
  out.resize(static_cast<size_t>(len));
  return len == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), len));
}

}  // namespace SOUI
