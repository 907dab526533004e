// Temporary folders, hand-made model files and 8-bit pictures for the
// converter library's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "w2xc/w2xconv.h"

namespace w2xc_test {

namespace fs = std::filesystem;

// The suites' temporary folder (removed with everything in it when the
// object goes), seen as a path.
class TempDir {
 public:
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  ::TempDir dir_;
  fs::path path_{dir_.path()};
};

// 8-bit interleaved pixels, `channels` per pixel (3 or 4).
struct Pixels8 {
  int width = 0, height = 0, channels = 3;
  std::vector<uint8_t> data;
  uint8_t at(int x, int y, int c) const { return data[(static_cast<size_t>(y) * width + x) * channels + c]; }
};

// A deterministic picture with every channel varying.
Pixels8 PatternPicture(int width, int height, unsigned seed, int channels = 3);
// `grey` stores a grey picture (the planes must be equal).
void WritePicture(const fs::path& path, const Pixels8& pic, bool grey = false);
// Reads back as RGB, or RGBA when `withAlpha`.
Pixels8 ReadPicture(const fs::path& path, bool withAlpha = false);

// One layer of a hand-made model; weight is [outputs][inputs][3][3].
struct Layer {
  int inputs, outputs;
  std::vector<float> weight, bias;
};
using WeightFn = std::function<float(int out, int in, int ky, int kx)>;
Layer MakeLayer(int inputs, int outputs, const WeightFn& weight, std::vector<float> bias);
std::string ModelJson(const std::vector<Layer>& layers);
// One layer that copies its input: with nearest-neighbour doubling the result
// holds the source's values exactly.
std::vector<Layer> IdentityModel();
// Writes the model under every file name the library loads.
void WriteModelSet(const fs::path& dir, const std::vector<Layer>& layers);

std::wstring Wide(const fs::path& p);
std::string FileBytes(const fs::path& path);
std::string LastError(W2XConv* conv);

// A converter with the models of `dir` loaded for `noise` (asserted).
W2XConv* OpenConverter(const fs::path& dir, int noise, int tta = 0);
// Converts and returns the library's result.
int Convert(W2XConv* conv, const fs::path& dst, const fs::path& src, int noise, double scale, int block = 0);

}  // namespace w2xc_test
