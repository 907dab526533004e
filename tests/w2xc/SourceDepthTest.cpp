// PNG results keep the depth of their source: the network computes in
// floating point, so a 16-bit source gives 16-bit values, not 8-bit ones.
#include <gtest/gtest.h>

#include <Magick++.h>

#include <cstdint>
#include <vector>

#include "W2xcTestSupport.h"

namespace w2xc_test {
namespace {

constexpr int kWidth = 48, kHeight = 32;

// Every value of this picture needs 16 bits: none is a multiple of 257.
std::vector<uint16_t> Values16(int channels) {
  std::vector<uint16_t> v(static_cast<size_t>(kWidth) * kHeight * channels);
  // `% 65535 / 257 * 257` gives a multiple of 257 no larger than 65278, and adding 100 moves it
  // off that multiple while staying within 65535. 16-bit values that come from 8-bit ones are
  // exactly the multiples of 257, so an 8-bit path would change every value.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint16_t>((i * 40503u + 1000) % 65535 / 257 * 257 + 100);
  return v;
}

void Write16(const fs::path& path, const std::vector<uint16_t>& values, int channels) {
  Magick::Image image;
  image.read(kWidth, kHeight, channels == 4 ? "RGBA" : "RGB", Magick::ShortPixel, values.data());
  // Depth 16 makes Magick++ write a 16-bit PNG instead of reducing it to 8 bits.
  image.depth(16);
  image.write(path.string());
}

// The values of a PNG as 16-bit RGB(A), with the bit depth its header states.
std::vector<uint16_t> Read16(const fs::path& path, int channels, int& bitDepth) {
  const std::string bytes = FileBytes(path);
  // Byte 24 of a PNG is the IHDR bit depth: 8 signature bytes, 4 length, 4 type, 4 width and 4
  // height come before it. A shorter file gives 0.
  bitDepth = bytes.size() > 24 ? static_cast<unsigned char>(bytes[24]) : 0;
  Magick::Image image(path.string());
  // The buffer is sized from the picture read, so a result of a different size still fits.
  std::vector<uint16_t> v(image.columns() * image.rows() * channels);
  image.write(0, 0, image.columns(), image.rows(), channels == 4 ? "RGBA" : "RGB", Magick::ShortPixel, v.data());
  return v;
}

struct DepthCase {
  const char* name;
  int channels;
  double scale;
  bool exact;  // the result holds the source's values
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class SourceDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(SourceDepth, SixteenBitSourcesGiveSixteenBitPngResults) {
  const DepthCase& c = GetParam();
  Magick::InitializeMagick(nullptr);
  TempDir dir;
  // The identity model leaves values unchanged, so any difference comes from reading, scaling or
  // writing.
  WriteModelSet(dir.path(), IdentityModel());
  const std::vector<uint16_t> source = Values16(c.channels);
  Write16(dir / "in.png", source, c.channels);
  W2XConv* conv = OpenConverter(dir.path(), -1);
  ASSERT_EQ(Convert(conv, dir / "out.png", dir / "in.png", -1, c.scale), 0) << LastError(conv);
  w2xconv_fini(conv);

  int bitDepth = 0;
  const std::vector<uint16_t> result = Read16(dir / "out.png", c.channels, bitDepth);
  EXPECT_EQ(bitDepth, 16);
  // With alpha or at 1.5x the values are not expected to equal the source's, so only the depth is
  // checked.
  if (!c.exact) return;
  // Exact cases use scale 1.0 or 2.0, so truncating to int gives the whole factor.
  const int factor = static_cast<int>(c.scale);
  size_t differing = 0;
  for (int y = 0; y < kHeight * factor; ++y)
    for (int x = 0; x < kWidth * factor; ++x)
      for (int k = 0; k < c.channels; ++k)
        differing += result[(static_cast<size_t>(y) * kWidth * factor + x) * c.channels + k] !=
                     source[(static_cast<size_t>(y / factor) * kWidth + x / factor) * c.channels + k];
  EXPECT_EQ(differing, 0u) << "of " << result.size();
}

INSTANTIATE_TEST_SUITE_P(Results, SourceDepth,
                         ::testing::Values(DepthCase{"AtItsOwnSize", 3, 1.0, true},
                                           DepthCase{"Doubled", 3, 2.0, true},
                                           DepthCase{"WithAlpha", 4, 2.0, false},
                                           DepthCase{"Resized", 3, 1.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SourceDepth, EightBitSourcesGiveEightBitPngResults) {
  TempDir dir;
  WriteModelSet(dir.path(), IdentityModel());
  WritePicture(dir / "in.png", PatternPicture(kWidth, kHeight, 3));
  W2XConv* conv = OpenConverter(dir.path(), -1);
  ASSERT_EQ(Convert(conv, dir / "out.png", dir / "in.png", -1, 2.0), 0) << LastError(conv);
  w2xconv_fini(conv);
  // Byte 24, the IHDR bit depth, must be 8 for an 8-bit source.
  EXPECT_EQ(static_cast<unsigned char>(FileBytes(dir / "out.png")[24]), 8u);
}

}  // namespace
}  // namespace w2xc_test
