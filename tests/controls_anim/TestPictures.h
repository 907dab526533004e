// Pictures made on the spot with the picture library: animated GIFs with
// chosen colours, delays and sub-rectangles, and a PNG with partial alpha.
#pragma once

#include <Magick++.h>

#include <cstdint>
#include <string>
#include <vector>

struct GifFrameDesc {
  const char* color;  // "red", "#0000ff", "transparent" ...
  size_t delay;       // hundredths of a second
  // A sub-rectangle drawn over the previous frame (0 x 0: the whole canvas).
  size_t w = 0, h = 0;
  ssize_t x = 0, y = 0;
};

inline std::vector<uint8_t> BlobBytes(Magick::Blob& blob) {
  const auto* p = static_cast<const uint8_t*>(blob.data());
  return std::vector<uint8_t>(p, p + blob.length());
}

inline std::vector<uint8_t> MakeGif(size_t width, size_t height, const std::vector<GifFrameDesc>& descs) {
  Magick::InitializeMagick(nullptr);
  std::vector<Magick::Image> frames;
  for (const GifFrameDesc& s : descs) {
    const size_t w = s.w ? s.w : width, h = s.h ? s.h : height;
    Magick::Image img(Magick::Geometry(w, h), Magick::Color(s.color));
    img.magick("GIF");
    img.animationDelay(s.delay);
    img.gifDisposeMethod(MagickCore::NoneDispose);
    img.page(Magick::Geometry(width, height, s.x, s.y));
    frames.push_back(img);
  }
  Magick::Blob blob;
  Magick::writeImages(frames.begin(), frames.end(), &blob, true);
  return BlobBytes(blob);
}

// A w x h PNG of one colour with the given alpha (0..255).
inline std::vector<uint8_t> MakePng(size_t w, size_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Magick::InitializeMagick(nullptr);
  Magick::Image img(Magick::Geometry(w, h), Magick::Color("transparent"));
  std::vector<uint8_t> px(w * h * 4);
  for (size_t i = 0; i < w * h; ++i) px[i * 4] = r, px[i * 4 + 1] = g, px[i * 4 + 2] = b, px[i * 4 + 3] = a;
  img.read(w, h, "RGBA", Magick::CharPixel, px.data());
  img.magick("PNG");
  Magick::Blob blob;
  img.write(&blob);
  return BlobBytes(blob);
}
