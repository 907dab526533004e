// The w2xconv_* calls: model loading, the conversion pipeline, statistics and
// error texts. Every failure becomes a non-zero result and a last-error text.
#include <omp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "Errors.h"
#include "ImageIO.h"
#include "ModelLoader.h"
#include "Network.h"
#include "Processor.h"
#include "Tiler.h"
#include "w2xc/w2xconv.h"

using namespace w2xc;

struct W2XConvImpl {
  std::string lastError;
  int lastWriteErrno = 0;  // the file system's reason for a result not written
  int threads = 1;
  bool direct = false;  // every layer a direct convolution
  std::array<ModelPtr, 4> noiseModels;
  ModelPtr scaleModel;
  // Networks are built on first use and keep their primitives for the handle's life.
  std::array<std::unique_ptr<Network>, 4> noiseNets;
  std::unique_ptr<Network> scaleNet;
};

namespace {

using Clock = std::chrono::steady_clock;

const char* kModelNames[4] = {"noise0_model.json", "noise1_model.json", "noise2_model.json",
                              "noise3_model.json"};
const char* kScaleModelName = "scale2.0x_model.json";

// The length of the valid UTF-8 character at s (shortest form, no
// surrogates, at most U+10FFFF); 0 when the byte starts none.
size_t Utf8CharLength(const unsigned char* s, size_t n) {
  if (s[0] < 0x80) return 1;
  const size_t len = (s[0] & 0xE0) == 0xC0 ? 2 : (s[0] & 0xF0) == 0xE0 ? 3 : (s[0] & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || len > n) return 0;
  uint32_t c = s[0] & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (s[k] & 0x3F);
  }
  static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

// File names reach us as wide text; the file system takes bytes. Names are
// UTF-8, and a byte that is not part of valid UTF-8 comes as the lone
// surrogate U+DC00 + byte (U+DC80..U+DCFF), written back as that byte. Wide
// text that is no such form of a name (another lone surrogate, escapes that
// would spell a valid character) is refused, never turned into another name.
std::string Narrow(const wchar_t* text, const char* what) {
  if (!text) throw ConvertError(std::string("no ") + what + " given");
  const ConvertError invalid(std::string("the ") + what + " is not valid text");
  std::string out;
  std::vector<bool> escaped;  // per byte of out: it came from an escape
  for (; *text; ++text) {
    const auto c = static_cast<uint32_t>(*text);
    const size_t before = out.size();
    if (c >= 0xDC80 && c <= 0xDCFF) {
      out += static_cast<char>(c - 0xDC00);
      escaped.push_back(true);
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000 && (c < 0xD800 || c > 0xDFFF)) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0x10000 && c <= 0x10FFFF) {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      throw invalid;
    }
    escaped.resize(escaped.size() + (out.size() - before), false);
  }
  // Read back, the bytes must give the same text: an escaped byte starts no
  // valid character, and every character starts where one was written.
  const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
  for (size_t i = 0; i < out.size();) {
    const size_t len = Utf8CharLength(bytes + i, out.size() - i);
    if (escaped[i] != (len == 0)) throw invalid;
    i += len ? len : 1;
  }
  return out;
}

template <typename F>
int Guard(W2XConv* conv, F&& body) {
  if (!conv || !conv->impl) return -1;
  conv->impl->lastWriteErrno = 0;
  try {
    body(*conv->impl);
    conv->impl->lastError.clear();
    conv->last_error_code = 0;
    return 0;
  } catch (const WriteError& e) {
    conv->impl->lastError = e.what();
    conv->impl->lastWriteErrno = e.writeErrno;
  } catch (const std::bad_alloc&) {
    conv->impl->lastError = "out of memory";
  } catch (const std::exception& e) {
    conv->impl->lastError = e.what();
  } catch (...) {
    conv->impl->lastError = "unexpected failure";
  }
  conv->last_error_code = 1;
  return -1;
}

W2XConv* NewConverter(int processor, int nJob, int log_level, int tta) {
  unsigned int count = 0;
  const W2XConvProcessor* list = HostProcessors(&count);
  if (processor < 0 || static_cast<unsigned>(processor) >= count) return nullptr;
  try {
    auto* conv = new W2XConv{};
    conv->impl = new W2XConvImpl;
    // More threads than cores only add switching; far more once took the
    // threading runtime down while it started them.
    conv->impl->threads = nJob > 0 ? std::min(nJob, HostCores()) : HostCores();
    conv->log_level = log_level;
    conv->tta_mode = tta ? 1 : 0;
    conv->target_processor = &list[processor];
    return conv;
  } catch (...) {
    return nullptr;
  }
}

WriteOptions ReadWriteParams(const int* params) {
  WriteOptions options;
  if (!params) return options;
  for (int i = 0; i < 6; i += 2) {
    switch (params[i]) {
      case W2XCONV_IMWRITE_JPEG_QUALITY: options.jpegQuality = params[i + 1]; break;
      case W2XCONV_IMWRITE_PNG_COMPRESSION: options.pngCompression = params[i + 1]; break;
      case W2XCONV_IMWRITE_WEBP_QUALITY: options.webpQuality = params[i + 1]; break;
      default: break;
    }
  }
  return options;
}

Network& NetworkOf(const ModelPtr& model, std::unique_ptr<Network>& slot, bool direct) {
  if (!slot) slot = std::make_unique<Network>(model, !direct);
  return *slot;
}

void Convert(W2XConv& conv, const std::string& dst, const std::string& src, int noiseLevel,
             double scale, int blockSize, const WriteOptions& options) {
  W2XConvImpl& impl = *conv.impl;
  const auto start = Clock::now();
  FormatForPath(dst);  // an unknown extension fails before any work
  CheckDestination(dst, src);
  if (!(scale > 0) || !std::isfinite(scale))
    throw ConvertError("scale ratio " + std::to_string(scale) + " is not a positive number");
  if (noiseLevel < -1 || noiseLevel > 3)
    throw ConvertError("noise level " + std::to_string(noiseLevel) + " is not one of -1, 0, 1, 2, 3");
  if (noiseLevel >= 0 && !impl.noiseModels[noiseLevel])
    throw ConvertError("the model of noise level " + std::to_string(noiseLevel) + " is not loaded");

  Picture pic = ReadPicture(src);
  const int width = pic.rgb.width, height = pic.rgb.height;
  const double targetW = std::trunc(width * scale), targetH = std::trunc(height * scale);
  if (targetW < 1 || targetH < 1) throw ConvertError("the scale ratio leaves no pixels");

  // The picture library refuses a larger result or pass; checking first
  // spares minutes of work before that refusal.
  const int maxW = LargestPictureWidth(), maxH = LargestPictureHeight();
  // Each 2x pass doubles the picture until it covers the target size.
  int passes = 0, workW = width, workH = height;
  while (scale > 1 && (workW < targetW || workH < targetH) && workW <= maxW && workH <= maxH) {
    workW *= 2;
    workH *= 2;
    ++passes;
  }
  if (std::max(targetW, double(workW)) > maxW || std::max(targetH, double(workH)) > maxH)
    throw ConvertError("the output would be too large (more than " + std::to_string(maxW) + " x " +
                       std::to_string(maxH) + " pixels)");
  if (passes > 0 && !impl.scaleModel) throw ConvertError("the 2x model is not loaded");

  struct Stage {
    Network* net;
    bool doubled;
  };
  std::vector<Stage> stages;
  if (noiseLevel >= 0)
    stages.push_back({&NetworkOf(impl.noiseModels[noiseLevel], impl.noiseNets[noiseLevel], impl.direct), false});
  for (int i = 0; i < passes; ++i) stages.push_back({&NetworkOf(impl.scaleModel, impl.scaleNet, impl.direct), true});

  omp_set_num_threads(impl.threads);
  RgbImage current = std::move(pic.rgb);
  std::optional<OutputPicture> out;
  for (size_t i = 0; i < stages.size(); ++i) {
    const TileSource source{&current, stages[i].doubled};
    const int w = source.Width(), h = source.Height();
    const auto filterStart = Clock::now();
    if (i + 1 == stages.size()) {
      // The last pass writes straight into the result picture.
      out.emplace(w, h);
      conv.flops += RunTiled(*stages[i].net, source, blockSize, conv.tta_mode != 0,
                             [&](int x, int y, int tw, int th, const float* rgb) { out->Put(x, y, tw, th, rgb); });
    } else {
      RgbImage next;
      next.width = w;
      next.height = h;
      next.px.resize(static_cast<size_t>(w) * h * 3);
      conv.flops += RunTiled(*stages[i].net, source, blockSize, conv.tta_mode != 0,
                             [&](int x, int y, int tw, int th, const float* rgb) {
                               for (int r = 0; r < th; ++r)
                                 std::memcpy(next.px.data() + (static_cast<size_t>(y + r) * w + x) * 3,
                                             rgb + static_cast<size_t>(r) * tw * 3, sizeof(float) * tw * 3);
                             });
      current = std::move(next);
    }
    stages[i].net->ReleaseBuffers();
    conv.filter_sec += std::chrono::duration<double>(Clock::now() - filterStart).count();
  }
  if (!out) {
    out.emplace(current.width, current.height);
    out->Put(0, 0, current.width, current.height, current.px.data());
  }
  current = RgbImage();
  out->Resize(static_cast<int>(targetW), static_cast<int>(targetH));
  if (!pic.alpha.empty()) out->SetAlpha(pic.alpha, width, height);
  WriteOptions withDepth = options;
  withDepth.pngBitDepth = pic.bitDepth;
  out->Write(dst, withDepth);
  conv.process_sec += std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

extern "C" {

const W2XConvProcessor* w2xconv_get_processor_list(unsigned int* count) { return HostProcessors(count); }

W2XConv* w2xconv_init_with_tta(int gpu_mode, int nJob, int log_level, int tta) {
  // Only the host processor exists, whatever the GPU mode asks for.
  return NewConverter(0, nJob, log_level, tta);
}

W2XConv* w2xconv_init_with_processor_and_tta(int processor_idx, int nJob, int log_level, int tta) {
  return NewConverter(processor_idx, nJob, log_level, tta);
}

int w2xconv_load_model(int noise_level, W2XConv* conv, const wchar_t* model_dir) {
  return Guard(conv, [&](W2XConvImpl& impl) {
    if (noise_level < -1 || noise_level > 3)
      throw ConvertError("noise level " + std::to_string(noise_level) + " is not one of -1, 0, 1, 2, 3");
    std::string dir = Narrow(model_dir, "model folder");
    if (!dir.empty() && dir.back() != '/') dir += '/';
    ModelPtr scaleModel = LoadModelFile(dir + kScaleModelName);
    ModelPtr noiseModel = noise_level >= 0 ? LoadModelFile(dir + kModelNames[noise_level]) : nullptr;
    if (impl.scaleModel != scaleModel) {
      impl.scaleModel = scaleModel;
      impl.scaleNet.reset();
    }
    if (noiseModel && impl.noiseModels[noise_level] != noiseModel) {
      impl.noiseModels[noise_level] = noiseModel;
      impl.noiseNets[noise_level].reset();
    }
  });
}

int w2xconv_convert_file(W2XConv* conv, const wchar_t* dst_path, const wchar_t* src_path, int noise_level,
                         double scale, int block_size, const int* write_params) {
  return Guard(conv, [&](W2XConvImpl&) {
    Convert(*conv, Narrow(dst_path, "output path"), Narrow(src_path, "source path"), noise_level, scale,
            block_size, ReadWriteParams(write_params));
  });
}

int w2xconv_set_algorithm(W2XConv* conv, int algorithm) {
  return Guard(conv, [&](W2XConvImpl& impl) {
    if (algorithm != W2XCONV_ALGO_AUTO && algorithm != W2XCONV_ALGO_DIRECT)
      throw ConvertError("algorithm " + std::to_string(algorithm) + " is not one of 0 (auto), 1 (direct)");
    const bool direct = algorithm == W2XCONV_ALGO_DIRECT;
    if (direct == impl.direct) return;
    impl.direct = direct;
    impl.scaleNet.reset();
    for (auto& net : impl.noiseNets) net.reset();
  });
}

int w2xconv_last_write_errno(W2XConv* conv) { return conv && conv->impl ? conv->impl->lastWriteErrno : 0; }

char* w2xconv_strerror(W2XConv* conv) {
  const char* text = "no error";
  if (!conv || !conv->impl) text = "no converter";
  else if (!conv->impl->lastError.empty()) text = conv->impl->lastError.c_str();
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

void w2xconv_free(void* p) { std::free(p); }

void w2xconv_fini(W2XConv* conv) {
  if (!conv) return;
  delete conv->impl;
  delete conv;
}

}  // extern "C"
