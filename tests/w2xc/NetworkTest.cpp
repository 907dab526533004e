// The network numerically (a hand-computed two-layer model) and the tiling
// exactly (pass-through models whose output is known to the pixel).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "W2xcTestSupport.h"

namespace w2xc_test {
namespace {

// Seven 3->3 layers that copy each plane from one tap of the 3x3 window:
// (1,1) passes the picture through, (0,0) moves it by 7 pixels right and
// down, so the edge replication of the padding shows in the output.
std::vector<Layer> TapModel(int tapY, int tapX) {
  std::vector<Layer> layers;
  for (int n = 0; n < 7; ++n)
    layers.push_back(MakeLayer(
        3, 3, [&](int o, int i, int ky, int kx) { return o == i && ky == tapY && kx == tapX ? 1.0f : 0.0f; },
        {0, 0, 0}));
  return layers;
}

struct TapCase {
  const char* name;
  int tapY, tapX;
  double scale;
  int block;
  int tta;
};

// Test names show the case, not its bytes.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class TapModelTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapModelTest, OutputIsTheShiftedEdgeReplicatedInput) {
  const TapCase& c = GetParam();
  TempDir dir;
  WriteModelSet(dir.path(), TapModel(c.tapY, c.tapX));
  const Pixels8 in = PatternPicture(29, 17, 7);
  WritePicture(dir / "in.png", in);

  W2XConv* conv = OpenConverter(dir.path(), 0, c.tta);
  // Noise pass only at scale 1; the 2x pass alone otherwise (noise -1).
  const int noise = c.scale == 1.0 ? 0 : -1;
  ASSERT_EQ(Convert(conv, dir / "out.png", dir / "in.png", noise, c.scale, c.block), 0) << LastError(conv);
  w2xconv_fini(conv);

  const Pixels8 out = ReadPicture(dir / "out.png");
  const int f = static_cast<int>(c.scale);
  ASSERT_EQ(out.width, in.width * f);
  ASSERT_EQ(out.height, in.height * f);
  const int dy = 7 * (c.tapY - 1), dx = 7 * (c.tapX - 1);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int sx = std::clamp(x + dx, 0, out.width - 1) / f, sy = std::clamp(y + dy, 0, out.height - 1) / f;
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(out.at(x, y, ch), in.at(sx, sy, ch)) << "at " << x << "," << y << " plane " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, TapModelTest,
    ::testing::Values(TapCase{"IdentityOneTile", 1, 1, 1.0, 0, 0}, TapCase{"IdentitySmallTiles", 1, 1, 1.0, 5, 0},
                      TapCase{"ShiftTinyTiles", 0, 0, 1.0, 4, 0}, TapCase{"ShiftOddTiles", 0, 0, 1.0, 11, 0},
                      TapCase{"ShiftLeftUpDoubled", 2, 2, 2.0, 9, 0}, TapCase{"ShiftDoubledOneTile", 0, 2, 2.0, 0, 0},
                      TapCase{"IdentityTwiceDoubled", 1, 1, 4.0, 13, 0},
                      TapCase{"IdentityAugmented", 1, 1, 2.0, 7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The process keeps parsed models; a model file written anew must be read anew.
TEST(ModelCache, ChangedFileIsReadAgain) {
  TempDir dir;
  WriteModelSet(dir.path(), TapModel(1, 1));
  const Pixels8 in = PatternPicture(20, 10, 4);
  WritePicture(dir / "in.png", in);
  W2XConv* conv = OpenConverter(dir.path(), -1);
  ASSERT_EQ(Convert(conv, dir / "same.png", dir / "in.png", -1, 2.0), 0) << LastError(conv);
  w2xconv_fini(conv);

  const auto stamp = fs::last_write_time(dir / "scale2.0x_model.json");
  WriteModelSet(dir.path(), TapModel(0, 0));
  fs::last_write_time(dir / "scale2.0x_model.json", stamp + std::chrono::seconds(5));
  conv = OpenConverter(dir.path(), -1);
  ASSERT_EQ(Convert(conv, dir / "moved.png", dir / "in.png", -1, 2.0), 0) << LastError(conv);
  w2xconv_fini(conv);

  const Pixels8 same = ReadPicture(dir / "same.png"), moved = ReadPicture(dir / "moved.png");
  EXPECT_EQ(same.at(39, 19, 0), in.at(19, 9, 0));
  EXPECT_EQ(moved.at(39, 19, 0), in.at((39 - 7) / 2, (19 - 7) / 2, 0));
}

double LeakyRelu(double v) { return v < 0 ? 0.1 * v : v; }

// Two layers with asymmetric weights and biases that drive the first
// layer negative: the convolution's orientation, the bias and the 0.1 slope
// all show in the result. 20 hidden planes take the last layer's vector path.
TEST(HandComputedModel, MatchesDirectComputation) {
  for (int hidden : {2, 20}) {
    SCOPED_TRACE("hidden planes " + std::to_string(hidden));
    auto w1 = [](int o, int i, int ky, int kx) { return ((o * 7 + i * 3 + ky * 5 + kx * 2) % 9 - 4) * 0.1f; };
    auto w2 = [hidden](int o, int i, int ky, int kx) {
      return ((o + 2 * i + ky * 3 + kx) % 5 - 2) * 0.3f / static_cast<float>(hidden);
    };
    std::vector<float> b1;
    for (int o = 0; o < hidden; ++o) b1.push_back(o % 2 ? 0.2f : -0.6f);
    const std::vector<float> b2{0.5f, 0.4f, 0.6f};
    TempDir dir;
    WriteModelSet(dir.path(), {MakeLayer(3, hidden, w1, b1), MakeLayer(hidden, 3, w2, b2)});
    const Pixels8 in = PatternPicture(9, 6, 3);
    WritePicture(dir / "in.png", in);
    W2XConv* conv = OpenConverter(dir.path(), 2);
    ASSERT_EQ(Convert(conv, dir / "out.png", dir / "in.png", 2, 1.0), 0) << LastError(conv);
    w2xconv_fini(conv);
    const Pixels8 out = ReadPicture(dir / "out.png");
    ASSERT_EQ(out.width, 9);
    ASSERT_EQ(out.height, 6);

    auto input = [&](int x, int y, int c) {
      return in.at(std::clamp(x, 0, in.width - 1), std::clamp(y, 0, in.height - 1), c) / 255.0;
    };
    // First layer at (x, y) of the picture (its window reaches one pixel out).
    auto first = [&](int x, int y, int o) {
      double sum = b1[o];
      for (int i = 0; i < 3; ++i)
        for (int ky = 0; ky < 3; ++ky)
          for (int kx = 0; kx < 3; ++kx) sum += w1(o, i, ky, kx) * input(x + kx - 1, y + ky - 1, i);
      return sum;
    };
    int negatives = 0, unclamped = 0;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        for (int o = 0; o < 3; ++o) {
          double sum = b2[o];
          for (int i = 0; i < hidden; ++i)
            for (int ky = 0; ky < 3; ++ky)
              for (int kx = 0; kx < 3; ++kx) {
                const double h = first(x + kx - 1, y + ky - 1, i);
                negatives += h < 0;
                sum += w2(o, i, ky, kx) * LeakyRelu(h);
              }
          unclamped += sum > 0 && sum < 1;
          const double want = std::round(std::clamp(sum, 0.0, 1.0) * 255);
          EXPECT_NEAR(out.at(x, y, o), want, 1.0) << "at " << x << "," << y << " plane " << o;
        }
    EXPECT_GT(negatives, 100);
    EXPECT_GT(unclamped, 9 * 6 * 3 / 2);
  }
}

// Grey pictures come out as RGB; an alpha channel is kept and resized.
TEST(PictureChannels, GreyBecomesRgbAndAlphaIsResized) {
  TempDir dir;
  WriteModelSet(dir.path(), TapModel(1, 1));
  W2XConv* conv = OpenConverter(dir.path(), -1);

  Pixels8 grey = PatternPicture(10, 8, 5);
  for (size_t i = 0; i < grey.data.size(); i += 3) grey.data[i + 1] = grey.data[i + 2] = grey.data[i];
  WritePicture(dir / "grey.png", grey, true);
  ASSERT_EQ(Convert(conv, dir / "grey2x.png", dir / "grey.png", -1, 2.0), 0) << LastError(conv);
  const Pixels8 greyOut = ReadPicture(dir / "grey2x.png");
  for (int y = 0; y < greyOut.height; ++y)
    for (int x = 0; x < greyOut.width; ++x) {
      ASSERT_EQ(greyOut.at(x, y, 0), grey.at(x / 2, y / 2, 0));
      ASSERT_EQ(greyOut.at(x, y, 1), greyOut.at(x, y, 0));
      ASSERT_EQ(greyOut.at(x, y, 2), greyOut.at(x, y, 0));
    }

  // Alpha rising from left to right.
  Pixels8 rgba = PatternPicture(16, 6, 9, 4);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 16; ++x) rgba.data[(y * 16 + x) * 4 + 3] = static_cast<uint8_t>(x * 17);
  WritePicture(dir / "alpha.png", rgba);
  ASSERT_EQ(Convert(conv, dir / "alpha3x.png", dir / "alpha.png", -1, 3.0), 0) << LastError(conv);
  w2xconv_fini(conv);
  const Pixels8 alphaOut = ReadPicture(dir / "alpha3x.png", true);
  ASSERT_EQ(alphaOut.width, 48);
  for (int y = 0; y < alphaOut.height; ++y) {
    EXPECT_LE(alphaOut.at(0, y, 3), 8);
    EXPECT_GE(alphaOut.at(47, y, 3), 247);
    EXPECT_NEAR(alphaOut.at(24, y, 3), 8 * 17, 12);
  }
}

}  // namespace
}  // namespace w2xc_test
