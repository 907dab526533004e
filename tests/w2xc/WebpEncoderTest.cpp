// WebP results: lossless files decode (by libwebp) to exactly the rows they
// were made from, whatever the picture's shape and content; lossy ones follow
// the asked quality; the converter writes them from its result.
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "W2xcTestSupport.h"
#include "WebpEncoder.h"

namespace w2xc_test {
namespace {

// A picture as rows of 8-bit values.
struct Rows {
  // Rows are stored row after row with the channels of each pixel interleaved, so each row takes
  // width * channels bytes.
  int width, height, channels;
  std::vector<uint8_t> data;
  w2xc::WebpShape Shape() const { return {width, height, channels}; }
  // The lambda captures `this`, so the Rows must outlive the source it returns. Row y starts at
  // width * channels * y: for width 20 and 3 channels, row 2 is bytes 120 to 179.
  w2xc::WebpRowSource Source() const {
    return [this](int y, unsigned char* row) {
      const size_t bytes = static_cast<size_t>(width) * channels;
      std::copy_n(data.data() + bytes * y, bytes, row);
    };
  }
};

using Fill = std::function<uint8_t(int x, int y, int c, std::mt19937& random)>;

// The seed is fixed, so every run builds the same rows. `fill` is called in y, x, c order, so the
// random draws are used in that order too; the FewColours case relies on c == 0 coming first for
// each pixel.
Rows MakeRows(int width, int height, int channels, const Fill& fill) {
  Rows rows{width, height, channels, {}};
  std::mt19937 random(12345);
  rows.data.reserve(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) rows.data.push_back(fill(x, y, c, random));
  return rows;
}

struct Decoded {
  int width = 0, height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> rgba;
};

// Any failure returns an empty Decoded with width 0, so the callers' size assertions fail instead
// of reading bad memory. WebPDecodeRGBA always gives 4 bytes per pixel, and the buffer is copied
// before it is freed with WebPFree.
Decoded Decode(const std::string& file) {
  Decoded d;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes, file.size(), &features) != VP8_STATUS_OK) return d;
  uint8_t* px = WebPDecodeRGBA(bytes, file.size(), &d.width, &d.height);
  if (!px) return d;
  d.hasAlpha = features.has_alpha;
  d.rgba.assign(px, px + static_cast<size_t>(d.width) * d.height * 4);
  WebPFree(px);
  return d;
}

// The decoded pixels as `channels` a pixel, to compare with the rows.
std::vector<uint8_t> AsChannels(const Decoded& d, int channels) {
  std::vector<uint8_t> out;
  // Keeps the first `channels` bytes of each 4-byte pixel: 3 drops the alpha, 4 keeps every byte.
  for (size_t i = 0; i < d.rgba.size(); i += 4) out.insert(out.end(), &d.rgba[i], &d.rgba[i] + channels);
  return out;
}

// A WebP file starts with "RIFF", a size and "WEBP", so bytes 12 to 15 name the first chunk:
// "VP8L" for lossless and "VP8 " (with a space) for lossy. Files shorter than 16 bytes give an
// empty string.
std::string ChunkOf(const std::string& file) { return file.size() >= 16 ? file.substr(12, 4) : ""; }

struct LosslessCase {
  const char* name;
  int width, height, channels;
  Fill fill;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const LosslessCase& c, std::ostream* os) { *os << c.name; }

class LosslessWebp : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessWebp, DecodesToTheVeryRows) {
  const LosslessCase& c = GetParam();
  const Rows rows = MakeRows(c.width, c.height, c.channels, c.fill);
  const std::string file = w2xc::EncodeLosslessWebp(rows.Shape(), rows.Source());
  EXPECT_EQ(ChunkOf(file), "VP8L");
  const Decoded d = Decode(file);
  ASSERT_EQ(d.width, c.width);
  ASSERT_EQ(d.height, c.height);
  const std::vector<uint8_t> decoded = AsChannels(d, c.channels);
  ASSERT_EQ(decoded.size(), rows.data.size());
  // Finds the first byte that differs so a failure reports one pixel index instead of dumping both
  // vectors.
  size_t firstDifference = 0;
  while (firstDifference < decoded.size() && decoded[firstDifference] == rows.data[firstDifference]) ++firstDifference;
  EXPECT_EQ(firstDifference, decoded.size()) << "pixel " << firstDifference / c.channels;
  // The header says whether any pixel is not opaque.
  bool translucent = false;
  // Alpha is every fourth byte, starting at 3. For 3-channel cases the loop does not run, so the
  // header must report no alpha.
  for (size_t i = 3; c.channels == 4 && i < rows.data.size(); i += 4) translucent |= rows.data[i] != 255;
  EXPECT_EQ(d.hasAlpha, translucent);
}

// The value ignores position; it depends only on how many draws came before.
uint8_t Noise(int, int, int, std::mt19937& r) { return static_cast<uint8_t>(r()); }

INSTANTIATE_TEST_SUITE_P(
    Pictures, LosslessWebp,
    ::testing::Values(
        LosslessCase{"OnePixel", 1, 1, 3, Noise}, LosslessCase{"OneRow", 37, 1, 3, Noise},
        LosslessCase{"OneColumn", 1, 29, 3, Noise},
        // Blocks cut at the right and bottom edges; every predictor has its turn.
        LosslessCase{"Noise", 67, 45, 3, Noise},
        LosslessCase{"SmoothGradients", 130, 70, 3,
                     [](int x, int y, int c, std::mt19937&) {
                       // Values wrap modulo 256 through the cast: x=100, y=50, c=0 gives 100 + 150
                       // + 5000/37 = 100 + 150 + 135 = 385, stored as 129.
                       return static_cast<uint8_t>(x * (c + 1) + y * (3 - c) + (x * y) / 37);
                     }},
        LosslessCase{"DiagonalEdges", 93, 61, 3,
                     [](int x, int y, int c, std::mt19937& r) {
                       // Bands along x + 2y, each 7 wide, switch between 200 and 30, plus a
                       // channel offset and 0 to 2 of noise: x=0, y=4 gives 8/7 = 1, which is odd,
                       // so the base is 200.
                       return static_cast<uint8_t>(((x + 2 * y) / 7 % 2 ? 200 : 30) + c * 10 + r() % 3);
                     }},
        LosslessCase{"VerticalStripes", 50, 50, 3,
                     [](int x, int, int c, std::mt19937&) { return static_cast<uint8_t>((x * 37 + c * 91) % 256); }},
        // One colour: runs from the left that cross rows, longer than a copy can be.
        LosslessCase{"OneColour", 300, 40, 3, [](int, int, int c, std::mt19937&) { return uint8_t(c * 70 + 5); }},
        LosslessCase{"OneColourWiderThanTheLongestCopy", 5000, 3, 3,
                     [](int, int, int, std::mt19937&) { return uint8_t{255}; }},
        // Rows that repeat the one above.
        LosslessCase{"RepeatedRows", 50, 50, 3,
                     [](int x, int, int c, std::mt19937&) { return static_cast<uint8_t>(x * x * 13 + c * 7); }},
        // A handful of colours the colour cache keeps.
        LosslessCase{"FewColours", 90, 60, 3,
                     [](int, int, int c, std::mt19937& r) {
                       // Not decoded here; the rows are simply the colours the pixels take.
                       static const uint8_t colours[5][3] = {{0, 0, 0}, {255, 0, 0}, {12, 200, 99}, {7, 7, 7}, {1, 2, 3}};
                       // `pick` is static, so it persists between calls: it is chosen when c is 0
                       // and reused for c 1 and 2. Each pixel therefore takes one whole row of the
                       // table.
                       static int pick = 0;
                       if (c == 0) pick = static_cast<int>(r() % 5);
                       return colours[pick][c];
                     }},
        LosslessCase{"TranslucentNoise", 40, 33, 4, Noise},
        LosslessCase{"OpaqueRgba", 40, 33, 4,
                     [](int, int, int c, std::mt19937& r) { return c == 3 ? uint8_t{255} : static_cast<uint8_t>(r()); }},
        LosslessCase{"Widest", w2xc::kWebpLargestSide, 2, 3, Noise},
        LosslessCase{"Tallest", 2, w2xc::kWebpLargestSide, 3, Noise}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LosslessWebpRows, AreReadTwiceAndTakenOnlyInTheSecondReading) {
  const Rows rows = MakeRows(20, 37, 3, Noise);
  std::vector<int> readings;
  std::vector<int> taken;
  // Records every row index asked for, then hands over the real row.
  const auto source = [&](int y, unsigned char* row) {
    readings.push_back(y);
    rows.Source()(y, row);
  };
  w2xc::EncodeLosslessWebp(rows.Shape(), source, [&](int y) {
    // Nothing is read again above a row once it is taken.
    EXPECT_GE(readings.size(), 37u + static_cast<size_t>(y));
    taken.push_back(y);
  });
  // 74 is two full passes over the 37 rows, each pass going 0 to 36 in order, as the next loop
  // checks with i % 37.
  ASSERT_EQ(readings.size(), 74u);
  for (int i = 0; i < 74; ++i) EXPECT_EQ(readings[i], i % 37);
  ASSERT_FALSE(taken.empty());
  // The final report is 37, the row count, and the reports never go down.
  EXPECT_EQ(taken.back(), 37);
  EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
}

TEST(WebpSizes, BeyondWhatWebpHoldsAreRefused) {
  // Fails the test if any row is read, so the size must be refused before reading begins.
  const auto noRows = [](int, unsigned char*) { FAIL() << "no row is read"; };
  // Zero on either side, and one past kWebpLargestSide on either side; both encoders must throw
  // for each.
  for (const w2xc::WebpShape& shape : {w2xc::WebpShape{0, 5, 3}, w2xc::WebpShape{5, 0, 3},
                                       w2xc::WebpShape{w2xc::kWebpLargestSide + 1, 1, 3},
                                       w2xc::WebpShape{1, w2xc::kWebpLargestSide + 1, 3}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    EXPECT_THROW(w2xc::EncodeLosslessWebp(shape, noRows), std::runtime_error);
    EXPECT_THROW(w2xc::EncodeLossyWebp(shape, noRows, 80), std::runtime_error);
  }
}

// Mean absolute difference per byte. The loop runs over a's size, so b must be at least as long.
double MeanError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

TEST(LossyWebp, FollowsTheQualityAndKeepsAlpha) {
  // The left half is opaque and the right half has alpha 100, so the file must keep alpha. The
  // colour channels are gradients that wrap modulo 256.
  const Rows rows = MakeRows(96, 64, 4, [](int x, int y, int c, std::mt19937&) {
    return static_cast<uint8_t>(c == 3 ? (x < 48 ? 255 : 100) : (x * 2 + y * (c + 1)) % 256);
  });
  const std::string low = w2xc::EncodeLossyWebp(rows.Shape(), rows.Source(), 0);
  const std::string high = w2xc::EncodeLossyWebp(rows.Shape(), rows.Source(), 100);
  // Quality 0 must give a smaller file than quality 100.
  EXPECT_LT(low.size(), high.size());
  const Decoded d = Decode(high);
  ASSERT_EQ(d.width, 96);
  ASSERT_EQ(d.height, 64);
  EXPECT_TRUE(d.hasAlpha);
  // All four channels are compared, so this also checks the alpha.
  EXPECT_LT(MeanError(d.rgba, rows.data), 3.0);
  // The low-quality file must lose more than the high-quality one.
  EXPECT_GT(MeanError(Decode(low).rgba, rows.data), MeanError(d.rgba, rows.data));
}

// Through the converter: lossless results hold the pixels of the BMP result
// of the same conversion; qualities up to 100 are lossy.
TEST(WebpResult, LosslessHoldsTheResultsPixelsAndLowerQualitiesAreLossy) {
  TempDir dir;
  WriteModelSet(dir.path(), IdentityModel());
  // Smooth, as lossy coding expects.
  Pixels8 source{61, 43, 3, {}};
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x)
      for (int c = 0; c < 3; ++c) source.data.push_back(static_cast<uint8_t>(x * 3 + y * (c + 2)));
  WritePicture(dir / "in.png", source);
  W2XConv* conv = OpenConverter(dir.path(), -1);
  // The BMP result of the same conversion is the reference for the WebP files.
  ASSERT_EQ(Convert(conv, dir / "out.bmp", dir / "in.png", -1, 2.0), 0) << LastError(conv);
  const Pixels8 bmp = ReadPicture(dir / "out.bmp");
  // Quality 101 asks for lossless output, which must match the BMP exactly. Qualities 100 and 50
  // are lossy. Quality -1 passes no parameters at all, and the result must still be lossy.
  for (const int quality : {101, 100, 50, -1}) {
    SCOPED_TRACE(quality);
    // The parameters are pairs of a key and its value.
    const int params[6] = {W2XCONV_IMWRITE_WEBP_QUALITY, quality, W2XCONV_IMWRITE_JPEG_QUALITY, 90,
                           W2XCONV_IMWRITE_PNG_COMPRESSION, 5};
    const fs::path out = dir / ("out" + std::to_string(quality) + ".webp");
    ASSERT_EQ(w2xconv_convert_file(conv, Wide(out).c_str(), Wide(dir / "in.png").c_str(), -1, 2.0, 0,
                                   quality < 0 ? nullptr : params),
              0)
        << LastError(conv);
    const std::string file = FileBytes(out);
    EXPECT_EQ(ChunkOf(file), quality > 100 ? "VP8L" : "VP8 ");
    const Decoded d = Decode(file);
    ASSERT_EQ(d.width, bmp.width);
    ASSERT_EQ(d.height, bmp.height);
    const std::vector<uint8_t> rgb = AsChannels(d, 3);
    // Comparing with == inside EXPECT_TRUE keeps large vectors out of the failure message.
    if (quality > 100) EXPECT_TRUE(rgb == bmp.data);
    else EXPECT_LT(MeanError(rgb, bmp.data), 12.0);
  }
  w2xconv_fini(conv);
}

// A result with alpha is made in the picture library's pixels; its WebP file
// keeps the alpha.
TEST(WebpResult, KeepsTheSourcesAlpha) {
  TempDir dir;
  WriteModelSet(dir.path(), IdentityModel());
  // A 30x20 source with 4 channels, so the result carries alpha.
  WritePicture(dir / "in.png", PatternPicture(30, 20, 9, 4));
  W2XConv* conv = OpenConverter(dir.path(), -1);
  // Quality 101 asks for lossless WebP.
  const int params[6] = {W2XCONV_IMWRITE_WEBP_QUALITY, 101, W2XCONV_IMWRITE_JPEG_QUALITY, 90,
                         W2XCONV_IMWRITE_PNG_COMPRESSION, 5};
  ASSERT_EQ(w2xconv_convert_file(conv, Wide(dir / "out.webp").c_str(), Wide(dir / "in.png").c_str(), -1, 2.0, 0,
                                 params),
            0)
      << LastError(conv);
  // The PNG result of the same conversion is the reference.
  ASSERT_EQ(Convert(conv, dir / "out.png", dir / "in.png", -1, 2.0), 0) << LastError(conv);
  // The converter is released before the files are read; neither check needs it.
  w2xconv_fini(conv);
  const Decoded d = Decode(FileBytes(dir / "out.webp"));
  EXPECT_TRUE(d.hasAlpha);
  const Pixels8 png = ReadPicture(dir / "out.png", true);
  ASSERT_EQ(d.width, png.width);
  ASSERT_EQ(d.height, png.height);
  // The PNG writer drops low bits where WebP's rows round: at most 1 apart.
  int worst = 0;
  // Compares every RGBA byte. This relies on the PNG having been read with alpha, which gives the
  // same 4-byte layout as the decoded WebP.
  for (size_t i = 0; i < d.rgba.size(); ++i) worst = std::max(worst, std::abs(d.rgba[i] - png.data[i]));
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace w2xc_test
