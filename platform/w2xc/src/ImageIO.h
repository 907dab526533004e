// Reading source pictures and writing results with Magick++.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RgbImage.h"

namespace w2xc {

struct Picture {
  RgbImage rgb;              // [0, 1]; grey pictures arrive as RGB
  std::vector<float> alpha;  // width x height, 1 = opaque; empty without alpha
  int bitDepth = 8;          // bits of each stored value: 16 when more than 8, else 8
};

// Reads a PNG, JPEG or BMP picture, told by its leading bytes, from the bytes
// of `path`; the name itself is never parsed for format prefixes or frame
// suffixes. Any other content, and a picture the decoder reads only with a
// corruption warning (a cut file), throws ConvertError with the decoder's text.
Picture ReadPicture(const std::string& path);

// The largest width and height the picture library holds (its resource policy).
int LargestPictureWidth();
int LargestPictureHeight();

// Throws ConvertError when writing `dst` would replace the source picture or
// a read-only file.
void CheckDestination(const std::string& dst, const std::string& src);

struct WriteOptions {
  int jpegQuality = -1;     // 0..100, -1 the encoder's default
  int pngCompression = -1;  // 0..9
  int webpQuality = -1;     // 0..100 lossy (-1 the encoder's 75), above 100 lossless
  int pngBitDepth = 8;      // 8 or 16 (the source's depth: PNG results lose none of it)
};

// The encoder name for the extension of `path` (JPEG, PNG, BMP, WEBP);
// throws ConvertError for any other extension.
std::string FormatForPath(const std::string& path);

// The result picture, filled tile by tile in memory of its own and handed to
// the picture library once, when it is first resized or given alpha; until
// then every format is written straight from it.
class OutputPicture {
 public:
  OutputPicture(int width, int height);
  ~OutputPicture();

  // rgb: w x h interleaved floats in [0, 1]. Safe from several threads at
  // once for tiles that do not overlap.
  void Put(int x, int y, int w, int h, const float* rgb);
  // Resizes to exactly width x height with a high-quality filter.
  void Resize(int width, int height);
  // Attaches an alpha plane of srcWidth x srcHeight, resized to the picture.
  void SetAlpha(const std::vector<float>& alpha, int srcWidth, int srcHeight);
  // Encodes by the extension of `path` into a temporary file beside it and
  // renames it into place, so a failure leaves nothing at `path`. PNG files
  // are encoded on all threads; one written from our own memory gives that
  // memory back, so a picture is written once.
  void Write(const std::string& path, const WriteOptions& options);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace w2xc
