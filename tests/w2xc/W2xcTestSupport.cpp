/*
 * Helpers shared by the converter tests: they build seeded byte pictures, write and read them
 * through Magick++, turn lists of 3x3 convolution layers into model JSON files, and drive the
 * converter's C API. A typical test calls WriteModelSet or writes pictures first, then
 * OpenConverter, then Convert, reading failures through LastError and ending with w2xconv_fini.
 * Pictures pass between these helpers as Pixels8, holding 8-bit interleaved RGB or RGBA rows.
 * Layers built by MakeLayer keep their weights in the same output, input, row, column order that
 * ModelJson writes them out in.
 */
#include "W2xcTestSupport.h"

#include <gtest/gtest.h>

#include <Magick++.h>
#include <fstream>
#include <iterator>
#include <sstream>

namespace w2xc_test {

// Pictures are written and read before the library has started Magick.
static const bool kMagickReady = [] {
  // This runs during static initialisation, before any test or any converter call.
  Magick::InitializeMagick(nullptr);
  return true;
}();

Pixels8 PatternPicture(int width, int height, unsigned seed, int channels) {
  Pixels8 p{width, height, channels, {}};
  p.data.resize(static_cast<size_t>(width) * height * channels);
  // Multiplying by a large odd constant spreads nearby seeds apart before the linear congruential
  // steps start. Equal seeds give equal pictures.
  unsigned state = seed * 2654435761u + 1;
  for (auto& v : p.data) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(state >> 24);
  }
  return p;
}

void WritePicture(const fs::path& path, const Pixels8& pic, bool grey) {
  Magick::Image image;
  // The rows are taken as 8-bit RGB or RGBA, and the file format follows the path's extension.
  image.read(pic.width, pic.height, pic.channels == 4 ? "RGBA" : "RGB", Magick::CharPixel, pic.data.data());
  image.depth(8);
  // With `grey` the picture is stored as greyscale, even though the pixels given were RGB.
  if (grey) image.type(Magick::GrayscaleType);
  image.write(path.string());
}

Pixels8 ReadPicture(const fs::path& path, bool withAlpha) {
  Magick::Image image(path.string());
  // The channel count depends only on `withAlpha`, whatever the file stores: pixels are exported
  // as RGB or RGBA, 8 bits each.
  Pixels8 p{static_cast<int>(image.columns()), static_cast<int>(image.rows()), withAlpha ? 4 : 3, {}};
  p.data.resize(static_cast<size_t>(p.width) * p.height * p.channels);
  image.write(0, 0, p.width, p.height, withAlpha ? "RGBA" : "RGB", Magick::CharPixel, p.data.data());
  return p;
}

Layer MakeLayer(int inputs, int outputs, const WeightFn& weight, std::vector<float> bias) {
  Layer l{inputs, outputs, {}, std::move(bias)};
  // Weights are kept output-major, then by input, kernel row and kernel column: a 3 -> 3 layer
  // holds 3 * 3 * 9 = 81 of them.
  for (int o = 0; o < outputs; ++o)
    for (int i = 0; i < inputs; ++i)
      for (int ky = 0; ky < 3; ++ky)
        for (int kx = 0; kx < 3; ++kx) l.weight.push_back(weight(o, i, ky, kx));
  return l;
}

std::string ModelJson(const std::vector<Layer>& layers) {
  std::ostringstream s;
  // Nine significant digits are enough for every float weight to read back unchanged.
  s.precision(9);
  s << "[";
  for (size_t n = 0; n < layers.size(); ++n) {
    const Layer& l = layers[n];
    s << (n ? "," : "") << "{\"class_name\":\"nn.SpatialConvolutionMM\",\"kW\":3,\"kH\":3,\"dW\":1,\"dH\":1,"
      << "\"padW\":0,\"padH\":0,\"nInputPlane\":" << l.inputs << ",\"nOutputPlane\":" << l.outputs;
    // Only the first layer carries model_config, and its offset is the number of layers.
    if (n == 0) s << ",\"model_config\":{\"arch_name\":\"test\",\"offset\":" << layers.size() << "}";
    s << ",\"weight\":[";
    size_t k = 0;
    for (int o = 0; o < l.outputs; ++o) {
      s << (o ? "," : "") << "[";
      for (int i = 0; i < l.inputs; ++i) {
        s << (i ? "," : "") << "[";
        for (int ky = 0; ky < 3; ++ky) {
          s << (ky ? "," : "") << "[";
          // `k` walks through l.weight in the same order MakeLayer filled it, so the nested arrays
          // come out [output][input][row][column].
          for (int kx = 0; kx < 3; ++kx) s << (kx ? "," : "") << l.weight[k++];
          s << "]";
        }
        s << "]";
      }
      s << "]";
    }
    s << "],\"bias\":[";
    for (size_t b = 0; b < l.bias.size(); ++b) s << (b ? "," : "") << l.bias[b];
    s << "]}";
  }
  s << "]";
  return s.str();
}

void WriteModelSet(const fs::path& dir, const std::vector<Layer>& layers) {
  const std::string text = ModelJson(layers);
  // The same JSON goes under every name the loader may ask for, so any noise level or scaling
  // finds this model.
  for (const char* name : {"noise0_model.json", "noise1_model.json", "noise2_model.json", "noise3_model.json",
                           "scale2.0x_model.json"})
    std::ofstream(dir / name) << text;
}

// The converter's functions take wide-character paths.
std::wstring Wide(const fs::path& p) { return p.wstring(); }

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string LastError(W2XConv* conv) {
  char* text = w2xconv_strerror(conv);
  // The message is copied before w2xconv_free releases it. A null message becomes "(null)".
  std::string s = text ? text : "(null)";
  w2xconv_free(text);
  return s;
}

std::vector<Layer> IdentityModel() {
  // Weight 1 only at the centre tap from each channel to itself, with zero bias, so every output
  // pixel equals the input pixel under the kernel's centre.
  return {MakeLayer(3, 3, [](int o, int i, int ky, int kx) { return o == i && ky == 1 && kx == 1 ? 1.f : 0.f; },
                    {0.f, 0.f, 0.f})};
}

W2XConv* OpenConverter(const fs::path& dir, int noise, int tta) {
  W2XConv* conv = w2xconv_init_with_tta(W2XCONV_GPU_AUTO, 0, 0, tta);
  // EXPECT rather than ASSERT lets the helper return. A failed init returns null and skips the
  // model load.
  EXPECT_NE(conv, nullptr);
  if (conv) {
    // The noise level given here picks which model files are loaded.
    EXPECT_EQ(w2xconv_load_model(noise, conv, Wide(dir).c_str()), 0) << LastError(conv);
  }
  return conv;
}

int Convert(W2XConv* conv, const fs::path& dst, const fs::path& src, int noise, double scale, int block) {
  // Options are given as name/value pairs, and `static` keeps the array alive for every call.
  static const int params[6] = {W2XCONV_IMWRITE_WEBP_QUALITY, 101, W2XCONV_IMWRITE_JPEG_QUALITY, 90,
                                W2XCONV_IMWRITE_PNG_COMPRESSION, 5};
  return w2xconv_convert_file(conv, Wide(dst).c_str(), Wide(src).c_str(), noise, scale, block, params);
}

}  // namespace w2xc_test
