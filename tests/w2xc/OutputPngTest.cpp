// PNG results: the file holds exactly the pixels the picture library's own
// PNG encoder made of the same tiles, straight from the tiles as well as
// after resizing or adding alpha, at the compression level asked for.
#include <gtest/gtest.h>

#include <Magick++.h>
#include <memory>
#include <optional>

#include "ImageIO.h"
#include "W2xcTestSupport.h"

namespace w2xc_test {
namespace {

constexpr int kSide = 256;  // with three channels, every 16-bit value occurs

// 16-bit values covering the whole range in each of R and B.
std::vector<uint16_t> Values(bool alpha) {
  const int channels = alpha ? 4 : 3;
  std::vector<uint16_t> v(static_cast<size_t>(kSide) * kSide * channels);
  for (unsigned i = 0; i < kSide * kSide; ++i) {
    v[i * channels] = static_cast<uint16_t>(i);
    v[i * channels + 1] = static_cast<uint16_t>(i * 7919u);
    v[i * channels + 2] = static_cast<uint16_t>(65535 - i);
    if (alpha) v[i * channels + 3] = static_cast<uint16_t>(i * 4099u + 17);
  }
  return v;
}

Pixels8 Decode(const Magick::Blob& blob, bool alpha) {
  Magick::Image image;
  image.read(blob);
  Pixels8 p{static_cast<int>(image.columns()), static_cast<int>(image.rows()), alpha ? 4 : 3, {}};
  p.data.resize(static_cast<size_t>(p.width) * p.height * p.channels);
  image.write(0, 0, p.width, p.height, alpha ? "RGBA" : "RGB", Magick::CharPixel, p.data.data());
  return p;
}

struct Resized {
  int width, height;
};

// What the picture library's own PNG writing made of these values (a resize
// to the same size left them as they were).
Pixels8 LibraryPng(const std::vector<uint16_t>& values, bool alpha, std::optional<Resized> size) {
  Magick::Image image;
  image.read(kSide, kSide, alpha ? "RGBA" : "RGB", Magick::ShortPixel, values.data());
  image.type(alpha ? Magick::TrueColorMatteType : Magick::TrueColorType);
  if (size && (size->width != kSide || size->height != kSide)) {
    Magick::Geometry geometry(size->width, size->height);
    geometry.aspect(true);
    image.filterType(Magick::LanczosFilter);
    image.resize(geometry);
  }
  image.magick("PNG");
  image.depth(8);
  Magick::Blob blob;
  image.write(&blob);
  return Decode(blob, alpha);
}

// The same values as a result picture, filled in tiles of several sizes.
std::unique_ptr<w2xc::OutputPicture> ResultPicture(const std::vector<uint16_t>& values, bool alpha) {
  const int channels = alpha ? 4 : 3;
  auto value = [&](int x, int y, int c) {
    return values[(static_cast<size_t>(y) * kSide + x) * channels + c] / 65535.0f;
  };
  auto out = std::make_unique<w2xc::OutputPicture>(kSide, kSide);
  const int tiles[][4] = {{0, 0, 100, kSide}, {100, 0, kSide - 100, 77}, {100, 77, kSide - 100, kSide - 77}};
  for (const auto& t : tiles) {
    std::vector<float> rgb;
    for (int y = t[1]; y < t[1] + t[3]; ++y)
      for (int x = t[0]; x < t[0] + t[2]; ++x)
        for (int c = 0; c < 3; ++c) rgb.push_back(value(x, y, c));
    out->Put(t[0], t[1], t[2], t[3], rgb.data());
  }
  if (alpha) {
    std::vector<float> plane;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) plane.push_back(value(x, y, 3));
    out->SetAlpha(plane, kSide, kSide);
  }
  return out;
}

struct ResultCase {
  const char* name;
  bool alpha;
  std::optional<Resized> size;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class PngResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(PngResult, HoldsThePixelsOfTheLibrarysOwnEncoder) {
  const ResultCase& c = GetParam();
  TempDir dir;
  const std::vector<uint16_t> values = Values(c.alpha);
  const auto out = ResultPicture(values, c.alpha);
  if (c.size) out->Resize(c.size->width, c.size->height);
  out->Write((dir / "result.png").string(), {});

  const Pixels8 expected = LibraryPng(values, c.alpha, c.size);
  const Pixels8 written = ReadPicture(dir / "result.png", c.alpha);
  ASSERT_EQ(written.width, expected.width);
  ASSERT_EQ(written.height, expected.height);
  size_t differing = 0;
  for (size_t i = 0; i < written.data.size(); ++i) differing += written.data[i] != expected.data[i];
  EXPECT_EQ(differing, 0u) << "of " << written.data.size() << " values";
}

INSTANTIATE_TEST_SUITE_P(Results, PngResult,
                         ::testing::Values(ResultCase{"straight from the tiles", false, std::nullopt},
                                           ResultCase{"with alpha", true, std::nullopt},
                                           ResultCase{"resized to its own size", false, Resized{kSide, kSide}},
                                           ResultCase{"resized", false, Resized{301, 170}}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(PngResult, FollowsTheCompressionLevelAskedFor) {
  TempDir dir;
  const std::vector<uint16_t> values = Values(false);
  std::vector<size_t> sizes;
  for (int level : {0, 9, -1}) {
    const fs::path path = dir / ("level" + std::to_string(level) + ".png");
    w2xc::WriteOptions options;
    options.pngCompression = level;
    ResultPicture(values, false)->Write(path.string(), options);
    sizes.push_back(FileBytes(path).size());
    EXPECT_TRUE(ReadPicture(path).data == LibraryPng(values, false, std::nullopt).data) << "level " << level;
  }
  // Stored blocks hold every filtered byte; level 9 and the default compress.
  EXPECT_GT(sizes[0], static_cast<size_t>(kSide) * kSide * 3);
  EXPECT_LT(sizes[1], sizes[0] / 2);
  EXPECT_LT(sizes[2], sizes[0] / 2);
}

}  // namespace
}  // namespace w2xc_test
