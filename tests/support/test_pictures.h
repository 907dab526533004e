// Pictures made with the picture library: animated GIFs with chosen colours,
// delays and sub-rectangles, and a PNG with partial alpha. Frames carry their
// palette, so no colour quantiser runs (it made every frame cost a tenth of a
// second, most of the suite's time), and each distinct picture is made once
// per test program, then served from memory.
#pragma once

#include <Magick++.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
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

// The picture described by `key`, made by `make` the first time it is asked for.
inline const std::vector<uint8_t>& MadeOnce(const std::string& key, const std::function<std::vector<uint8_t>()>& make) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<uint8_t>> made;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = made.find(key);
  if (it == made.end()) it = made.emplace(key, make()).first;
  return it->second;
}

// Gives a one-colour frame its one-entry palette, so that writing the GIF
// needs no colour quantiser (which costs a tenth of a second per frame).
inline void OnePalette(Magick::Image& img, const Magick::Color& colour) {
  MagickCore::Image* core = img.image();
  MagickCore::AcquireImageColormap(core, 1);
  core->colormap[0] = colour;
  if (core->colormap[0].opacity != 0) core->matte = MagickCore::MagickTrue;  // 0: opaque
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  for (ssize_t y = 0; y < static_cast<ssize_t>(core->rows); ++y) {
    MagickCore::GetAuthenticPixels(core, 0, y, core->columns, 1, exception);
    MagickCore::IndexPacket* indexes = MagickCore::GetAuthenticIndexQueue(core);
    for (size_t x = 0; indexes && x < core->columns; ++x) indexes[x] = 0;
    MagickCore::SyncAuthenticPixels(core, exception);
  }
  MagickCore::DestroyExceptionInfo(exception);
  MagickCore::SyncImage(core);
}

inline std::vector<uint8_t> WriteGif(size_t width, size_t height, const std::vector<GifFrameDesc>& descs) {
  Magick::InitializeMagick(nullptr);
  std::vector<Magick::Image> frames;
  for (const GifFrameDesc& s : descs) {
    const size_t w = s.w ? s.w : width, h = s.h ? s.h : height;
    Magick::Image img(Magick::Geometry(w, h), Magick::Color(s.color));
    OnePalette(img, Magick::Color(s.color));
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

inline std::vector<uint8_t> MakeGif(size_t width, size_t height, const std::vector<GifFrameDesc>& descs) {
  std::string key = "gif " + std::to_string(width) + "x" + std::to_string(height);
  for (const GifFrameDesc& d : descs) {
    key += std::string(" ") + d.color + "/" + std::to_string(d.delay) + "/" + std::to_string(d.w) + "x" +
           std::to_string(d.h) + "+" + std::to_string(d.x) + "+" + std::to_string(d.y);
  }
  return MadeOnce(key, [&] { return WriteGif(width, height, descs); });
}

inline std::vector<uint8_t> WritePng(size_t w, size_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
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

// A w x h PNG of one colour with the given alpha (0..255).
inline std::vector<uint8_t> MakePng(size_t w, size_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const std::string key = "png " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(r) + "," +
                          std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a);
  return MadeOnce(key, [&] { return WritePng(w, h, r, g, b, a); });
}
