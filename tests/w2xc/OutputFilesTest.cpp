// JPEG and BMP results written straight from the result's rows hold the very
// bytes the picture library writes for the same picture.
#include <gtest/gtest.h>

#include <Magick++.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageIO.h"
#include "W2xcTestSupport.h"

namespace w2xc_test {
namespace {

// 16-bit values of every kind, rounding up and down to 8 bits.
std::vector<uint16_t> Values(int width, int height) {
  std::vector<uint16_t> v(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint16_t>((i * 7919u + (i / 3) * 131u) % 65536u);
  return v;
}

// What the picture library wrote from a picture of its own holding the values.
std::string LibraryFile(const std::vector<uint16_t>& values, int width, int height, const std::string& format,
                        int quality) {
  using MagickCore::Quantum;  // OpaqueOpacity expands to it
  MagickCore::Image* raw = MagickCore::AcquireImage(nullptr);
  MagickCore::SetImageExtent(raw, static_cast<size_t>(width), static_cast<size_t>(height));
  Magick::Image image(raw);
  image.type(Magick::TrueColorType);
  image.modifyImage();
  {
    Magick::Pixels view(image);
    Magick::PixelPacket* px = view.set(0, 0, width, height);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
      px[i] = {values[3 * i + 2], values[3 * i + 1], values[3 * i], OpaqueOpacity};
    view.sync();
  }
  image.magick(format);
  image.depth(8);
  if (quality >= 0) image.quality(static_cast<size_t>(quality));
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

struct FileCase {
  const char* name;
  const char* extension;
  const char* format;
  int width, height;
  int quality;                // -1: none asked for
  size_t memoryLimit = 0;     // the picture library's memory policy, 0: as it is
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class ResultFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ResultFile, HoldsTheBytesThePictureLibraryWrites) {
  const FileCase& c = GetParam();
  Magick::InitializeMagick(nullptr);
  TempDir dir;
  const std::vector<uint16_t> values = Values(c.width, c.height);
  w2xc::OutputPicture out(c.width, c.height);
  // In two tiles, as the network hands them over.
  const int split = c.height / 3;
  for (const auto& [y, h] : {std::pair{0, split}, std::pair{split, c.height - split}}) {
    std::vector<float> rgb;
    for (size_t i = static_cast<size_t>(y) * c.width * 3; i < static_cast<size_t>(y + h) * c.width * 3; ++i)
      rgb.push_back(values[i] / 65535.0f);
    out.Put(0, y, c.width, h, rgb.data());
  }
  w2xc::WriteOptions options;
  options.jpegQuality = c.quality;
  const fs::path path = dir / (std::string("result.") + c.extension);
  const auto memoryLimit = MagickCore::GetMagickResourceLimit(MagickCore::MemoryResource);
  if (c.memoryLimit) MagickCore::SetMagickResourceLimit(MagickCore::MemoryResource, c.memoryLimit);
  out.Write(path.string(), options);
  const std::string expected = LibraryFile(values, c.width, c.height, c.format, c.quality);
  MagickCore::SetMagickResourceLimit(MagickCore::MemoryResource, memoryLimit);
  const std::string written = FileBytes(path);
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Results, ResultFile,
    ::testing::Values(FileCase{"JpegQuality90", "jpg", "JPEG", 256, 160, 90},
                      FileCase{"JpegQuality50HalvesTheColour", "jpeg", "JPEG", 250, 171, 50},
                      FileCase{"JpegQuality91", "jpg", "JPEG", 64, 48, 91},
                      FileCase{"JpegQuality100", "jpg", "JPEG", 64, 48, 100},
                      FileCase{"JpegLibraryDefault", "jpg", "JPEG", 97, 33, -1},
                      // The Huffman tables are fitted to the picture as the
                      // library's memory policy allows: 256 x 160 pixels take
                      // 320 KB as the library holds them, 120 KB as coefficients.
                      FileCase{"JpegPictureAndCoefficientsInMemory", "jpg", "JPEG", 256, 160, 90, 500 << 10},
                      FileCase{"JpegNoRoomBesideThePicture", "jpg", "JPEG", 256, 160, 90, 400 << 10},
                      FileCase{"JpegPictureOutsideMemory", "jpg", "JPEG", 256, 160, 90, 200 << 10},
                      FileCase{"JpegNoRoomAtAll", "jpg", "JPEG", 256, 160, 90, 100 << 10},
                      FileCase{"BmpRowsOfWholeWords", "bmp", "BMP", 256, 160, -1},
                      FileCase{"BmpPaddedRows", "bmp", "BMP", 251, 37, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace w2xc_test
