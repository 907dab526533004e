// Reading source pictures and writing results with Magick++.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Tiler.h"

namespace w2xc {

struct Picture {
  RgbImage rgb;              // [0, 1]; grey pictures arrive as RGB
  std::vector<float> alpha;  // width x height, 1 = opaque; empty without alpha
};

// Reads a picture from the bytes of `path`; the name itself is never parsed
// for format prefixes or frame suffixes. Throws ConvertError.
Picture ReadPicture(const std::string& path);

struct WriteOptions {
  int jpegQuality = -1;     // 0..100, -1 the encoder's default
  int pngCompression = -1;  // 0..9
  int webpQuality = -1;     // 0..100, 101 lossless
};

// The encoder name for the extension of `path` (JPEG, PNG, BMP, WEBP);
// throws ConvertError for any other extension.
std::string FormatForPath(const std::string& path);

// The result picture, filled tile by tile.
class OutputPicture {
 public:
  OutputPicture(int width, int height);
  ~OutputPicture();

  void Put(int x, int y, int w, int h, const float* rgb);
  // Resizes to exactly width x height with a high-quality filter.
  void Resize(int width, int height);
  // Attaches an alpha plane of srcWidth x srcHeight, resized to the picture.
  void SetAlpha(const std::vector<float>& alpha, int srcWidth, int srcHeight);
  // Encodes by the extension of `path` into a temporary file beside it and
  // renames it into place, so a failure leaves nothing at `path`.
  void Write(const std::string& path, const WriteOptions& options);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace w2xc
