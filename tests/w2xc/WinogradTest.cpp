// The Winograd layer against a direct convolution computed in double, and
// whole pictures through the Winograd and the direct paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "ModelLoader.h"
#include "Network.h"
#include "Tiler.h"
#include "W2xcTestSupport.h"
#include "Winograd.h"

namespace w2xc_test {
namespace {

struct LayerCase {
  int inputs, outputs;
  int blocksW, blocksH;
  w2xc::Window keep;
  bool leaky;
};

void PrintTo(const LayerCase& c, std::ostream* os) {
  *os << c.inputs << "->" << c.outputs << " " << c.blocksW << "x" << c.blocksH << " blocks, window " << c.keep.x
      << "," << c.keep.y << " " << c.keep.w << "x" << c.keep.h << (c.leaky ? " leaky" : "");
}

class WinogradLayer : public ::testing::TestWithParam<LayerCase> {};

// Weights scaled as in a trained network (unit gain), inputs in [-1, 1]: the
// outputs are of order one, so the bound below is close to a relative one.
TEST_P(WinogradLayer, MatchesTheDirectConvolution) {
  const LayerCase& c = GetParam();
  std::mt19937 rng(c.inputs * 131 + c.outputs * 7 + c.blocksW);
  std::normal_distribution<float> weightDist(0.0f, std::sqrt(2.0f / (9.0f * c.inputs)));
  std::uniform_real_distribution<float> inputDist(-1.0f, 1.0f);
  std::vector<float> weight(static_cast<size_t>(c.outputs) * c.inputs * 9), bias(c.outputs);
  for (float& v : weight) v = weightDist(rng);
  for (float& v : bias) v = inputDist(rng) * 0.2f;
  const int inW = 4 * c.blocksW + 2, inH = 4 * c.blocksH + 2;
  std::vector<float> in(static_cast<size_t>(inW) * inH * c.inputs);
  for (float& v : in) v = inputDist(rng);

  // Guard values after the window catch stores outside it.
  const size_t outCount = static_cast<size_t>(c.keep.w) * c.keep.h * c.outputs;
  std::vector<float> out(outCount + 64, -1234.5f);
  const std::vector<float> transformed = w2xc::TransformWinogradWeights(weight, c.inputs, c.outputs);
  w2xc::WinogradConvolve(in.data(), c.blocksW, c.blocksH, c.inputs, transformed.data(), bias.data(), c.outputs,
                         c.leaky, c.keep, out.data());

  // Float rounding grows with the size of the terms summed: the bound is
  // relative to the sum of their magnitudes.
  double worst = 0;
  for (int y = 0; y < c.keep.h; ++y)
    for (int x = 0; x < c.keep.w; ++x)
      for (int o = 0; o < c.outputs; ++o) {
        // Output (x, y) of the window reads inputs from (keep.x + x, keep.y + y).
        double sum = bias[o], magnitude = std::abs(bias[o]);
        for (int i = 0; i < c.inputs; ++i)
          for (int ky = 0; ky < 3; ++ky)
            for (int kx = 0; kx < 3; ++kx) {
              const size_t at = (static_cast<size_t>(c.keep.y + y + ky) * inW + c.keep.x + x + kx) * c.inputs + i;
              const double term = double(weight[((static_cast<size_t>(o) * c.inputs + i) * 3 + ky) * 3 + kx]) * in[at];
              sum += term;
              magnitude += std::abs(term);
            }
        if (c.leaky && sum < 0) sum *= 0.1;
        const double got = out[(static_cast<size_t>(y) * c.keep.w + x) * c.outputs + o];
        worst = std::max(worst, std::abs(got - sum) / magnitude);
      }
  std::printf("largest error / sum of magnitudes: %.3g\n", worst);
  EXPECT_LT(worst, 1e-5);
  for (size_t i = outCount; i < out.size(); ++i) ASSERT_EQ(out[i], -1234.5f) << "stored past the window";
}

INSTANTIATE_TEST_SUITE_P(
    NetworkShapes, WinogradLayer,
    ::testing::Values(
        // Every wide shape of the network; windows cutting blocks at odd places.
        LayerCase{32, 32, 3, 2, {0, 0, 12, 8}, true}, LayerCase{32, 64, 2, 3, {1, 2, 7, 9}, true},
        LayerCase{64, 64, 4, 1, {3, 0, 10, 3}, true}, LayerCase{64, 128, 1, 1, {1, 1, 2, 3}, true},
        LayerCase{128, 128, 5, 4, {2, 1, 15, 14}, true}, LayerCase{128, 128, 13, 1, {0, 0, 52, 4}, false},
        // More blocks than one group, and 16-plane vectors alone.
        LayerCase{16, 48, 9, 8, {1, 3, 33, 27}, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

const fs::path kModels = fs::path(LUMIVEX_SOURCE_DIR) / "models";

// A smooth picture with edges, closer to a photo than the noise pattern.
Pixels8 SmoothPicture(int width, int height) {
  Pixels8 p{width, height, 3, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        p.data.push_back(static_cast<uint8_t>(128 + 90 * std::sin(x / 6.0 + c) * std::cos(y / 5.0 - c) +
                                              ((x / 10 + y / 8 + c) % 2) * 20));
  return p;
}

class WinogradPicture : public ::testing::Test {
 protected:
  // Converts `in` with the shipped models; `direct` chooses the algorithm.
  Pixels8 Run(const std::string& in, bool direct, int block, int tta = 0, double* flops = nullptr) {
    W2XConv* conv = OpenConverter(kModels, 1, tta);
    EXPECT_EQ(w2xconv_set_algorithm(conv, direct ? W2XCONV_ALGO_DIRECT : W2XCONV_ALGO_AUTO), 0);
    const fs::path out = dir_ / ("out-" + std::to_string(block) + ".png");
    EXPECT_EQ(Convert(conv, out, dir_ / in, 1, 2.0, block), 0) << LastError(conv);
    if (flops) *flops = conv->flops;
    w2xconv_fini(conv);
    return ReadPicture(out);
  }
  TempDir dir_;
};

TEST_F(WinogradPicture, WithinOneGreyLevelOfTheDirectPath) {
  WritePicture(dir_ / "noise.png", PatternPicture(37, 22, 5));
  WritePicture(dir_ / "smooth.png", SmoothPicture(41, 30));
  for (const char* name : {"noise.png", "smooth.png"}) {
    SCOPED_TRACE(name);
    double directFlops = 0, winogradFlops = 0;
    const Pixels8 direct = Run(name, true, 0, 0, &directFlops);
    const Pixels8 winograd = Run(name, false, 0, 0, &winogradFlops);
    // The Winograd path computes whole blocks, so it counts more operations.
    if (w2xc::WinogradFast()) {
      EXPECT_GT(winogradFlops, directFlops);
    }
    ASSERT_EQ(direct.data.size(), winograd.data.size());
    int worst = 0;
    for (size_t i = 0; i < direct.data.size(); ++i)
      worst = std::max(worst, std::abs(direct.data[i] - winograd.data[i]));
    EXPECT_LE(worst, 1);
  }
}

// The network's floats for a whole picture, in tiles of `tileSize`.
std::vector<float> RunInTiles(w2xc::Network& net, const w2xc::RgbImage& picture, bool doubled, int tileSize,
                              bool tta) {
  const w2xc::TileSource source{&picture, doubled};
  const int width = source.Width();
  std::vector<float> out(static_cast<size_t>(width) * source.Height() * 3, -1.0f);
  w2xc::RunTiled(net, source, tileSize, tta, [&](int x, int y, int w, int h, const float* rgb) {
    for (int r = 0; r < h; ++r)
      std::copy_n(rgb + static_cast<size_t>(r) * w * 3, w * 3,
                  out.data() + (static_cast<size_t>(y + r) * width + x) * 3);
  });
  return out;
}

// Blocks lie on the picture's grid: tiles of any size, turned or not, give
// the same floats.
TEST(WinogradTiles, ResultDoesNotDependOnTheTileSize) {
  w2xc::RgbImage picture{29, 23, {}};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  picture.px.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  for (float& v : picture.px) v = dist(rng);
  w2xc::Network net(w2xc::LoadModelFile((kModels / "scale2.0x_model.json").string()));
  const std::vector<float> whole = RunInTiles(net, picture, true, 512, false);
  for (int tile : {0, 5, 13, 22}) EXPECT_TRUE(whole == RunInTiles(net, picture, true, tile, false)) << "tile " << tile;
  // Turned tiles take their blocks from the turned picture's grid.
  picture.width = 13;
  picture.height = 10;
  const std::vector<float> turned = RunInTiles(net, picture, false, 512, true);
  for (int tile : {6, 7})
    EXPECT_TRUE(turned == RunInTiles(net, picture, false, tile, true)) << "augmented, tile " << tile;
}

TEST(WinogradAlgorithm, UnknownAlgorithmIsRefused) {
  W2XConv* conv = w2xconv_init_with_tta(W2XCONV_GPU_AUTO, 1, 0, 0);
  ASSERT_NE(conv, nullptr);
  EXPECT_NE(w2xconv_set_algorithm(conv, 7), 0);
  EXPECT_NE(LastError(conv).find("algorithm 7"), std::string::npos) << LastError(conv);
  EXPECT_EQ(w2xconv_set_algorithm(conv, W2XCONV_ALGO_DIRECT), 0);
  w2xconv_fini(conv);
}

}  // namespace
}  // namespace w2xc_test
