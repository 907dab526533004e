// The shipped models on tiny pictures: exact output sizes, independence from
// the tile size, and noise reduction that really reduces noise.
#include <gtest/gtest.h>

#include <cmath>

#include "W2xcTestSupport.h"

namespace w2xc_test {
namespace {

const fs::path kModels = fs::path(LUMIVEX_SOURCE_DIR) / "models";

// Root mean square of the byte-wise differences, taken over a's length, so b must hold at least as
// many values.
double RmsError(const Pixels8& a, const Pixels8& b) {
  double sum = 0;
  for (size_t i = 0; i < a.data.size(); ++i) {
    const double d = double(a.data[i]) - b.data[i];
    sum += d * d;
  }
  return std::sqrt(sum / a.data.size());
}

class RealModels : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 24 x 16 picture with seed 11, small enough that the real models run quickly.
    WritePicture(dir_ / "in.png", PatternPicture(24, 16, 11));
    // Noise level 1, matching the level the tests pass to Convert.
    conv_ = OpenConverter(kModels, 1);
  }
  void TearDown() override { w2xconv_fini(conv_); }
  TempDir dir_;
  W2XConv* conv_ = nullptr;
};

TEST_F(RealModels, OutputHasTheExactTargetSize) {
  struct Case {
    double scale;
    int width, height;
  };
  // Sizes are the source's 24 x 16 times the scale, rounded down: 1.6 gives 38.4 -> 38 and 25.6 ->
  // 25, not 26.
  for (Case c : {Case{1.5, 36, 24}, Case{1.6, 38, 25}, Case{2.0, 48, 32}, Case{3.0, 72, 48}, Case{4.0, 96, 64}}) {
    // std::to_string gives each scale its own file name, so one result cannot be mistaken for
    // another.
    const fs::path out = dir_ / ("out" + std::to_string(c.scale) + ".png");
    ASSERT_EQ(Convert(conv_, out, dir_ / "in.png", 1, c.scale), 0) << LastError(conv_);
    const Pixels8 pic = ReadPicture(out);
    EXPECT_EQ(pic.width, c.width) << "scale " << c.scale;
    EXPECT_EQ(pic.height, c.height) << "scale " << c.scale;
  }
  EXPECT_GT(conv_->flops, 0);
  EXPECT_GT(conv_->filter_sec, 0);
}

// One tile on all threads, the chosen tiles one per thread, and tiny tiles.
TEST_F(RealModels, ResultDoesNotDependOnTheTileSize) {
  // A block size of 512 is larger than the 24 x 16 source, so the whole picture is one tile.
  ASSERT_EQ(Convert(conv_, dir_ / "whole.png", dir_ / "in.png", 1, 2.0, 512), 0) << LastError(conv_);
  const Pixels8 whole = ReadPicture(dir_ / "whole.png");
  for (int block : {0, 10}) {
    ASSERT_EQ(Convert(conv_, dir_ / "tiled.png", dir_ / "in.png", 1, 2.0, block), 0) << LastError(conv_);
    const Pixels8 tiled = ReadPicture(dir_ / "tiled.png");
    ASSERT_EQ(whole.data.size(), tiled.data.size());
    EXPECT_EQ(whole.data, tiled.data) << "block size " << block;
  }
}

// A smooth picture given noise: the noise models bring it closer to
// the clean one.
TEST_F(RealModels, NoiseReductionLowersTheError) {
  Pixels8 clean{40, 32, 3, {}};
  for (int y = 0; y < clean.height; ++y)
    for (int x = 0; x < clean.width; ++x)
      for (int c = 0; c < 3; ++c)
        clean.data.push_back(static_cast<uint8_t>(
            128 + 90 * std::sin(x / 6.0 + c) * std::cos(y / 5.0 - c) + ((x / 10 + y / 8 + c) % 2) * 20));
  WritePicture(dir_ / "clean.png", clean);
  Pixels8 noisy = clean;
  for (size_t i = 0; i < noisy.data.size(); ++i)
    noisy.data[i] = static_cast<uint8_t>(std::clamp(int(noisy.data[i]) + int((i * 7919) % 41) - 20, 0, 255));
  WritePicture(dir_ / "noisy.png", noisy);
  const double before = RmsError(noisy, clean);
  for (int level : {1, 3}) {
    // Each level gets its own converter, since the model is loaded for one noise level.
    W2XConv* conv = OpenConverter(kModels, level);
    ASSERT_EQ(Convert(conv, dir_ / "denoised.png", dir_ / "noisy.png", level, 1.0), 0) << LastError(conv);
    w2xconv_fini(conv);
    const double after = RmsError(ReadPicture(dir_ / "denoised.png"), clean);
    // The result must cut the error by at least 10%, not merely lower it.
    EXPECT_LT(after, before * 0.9) << "noise level " << level;
  }
}

}  // namespace
}  // namespace w2xc_test
