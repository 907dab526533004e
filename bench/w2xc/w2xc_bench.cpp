// Converts one picture through the converter library, as the front end does
// (new converter, models loaded, one conversion, converter released), and
// reports the median time per picture, the filter throughput and peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "w2xc/w2xconv.h"

namespace {

std::wstring Wide(const std::string& s) {
  std::wstring w(s.size() + 1, L'\0');
  const size_t n = std::mbstowcs(w.data(), s.c_str(), w.size());
  if (n == static_cast<size_t>(-1)) return std::wstring(s.begin(), s.end());
  w.resize(n);
  return w;
}

int Usage() {
  std::fprintf(stderr,
               "usage: w2xc_bench --input IN --output OUT --model-dir DIR --noise-level N "
               "--scale-ratio S [--repeat K] [--block-size B] [--jobs J] [--tta]\n");
  return 2;
}

bool Fail(W2XConv* conv, const char* what) {
  char* text = w2xconv_strerror(conv);
  std::fprintf(stderr, "%s: %s\n", what, text);
  w2xconv_free(text);
  w2xconv_fini(conv);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::string input, output, modelDir;
  int noise = -1, repeat = 1, block = 0, tta = 0, jobs = 0;
  double scale = 2.0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--tta") tta = 1;
    else if (!hasValue) return Usage();
    else if (a == "--input") input = argv[++i];
    else if (a == "--output") output = argv[++i];
    else if (a == "--model-dir") modelDir = argv[++i];
    else if (a == "--noise-level") noise = std::atoi(argv[++i]);
    else if (a == "--scale-ratio") scale = std::atof(argv[++i]);
    else if (a == "--repeat") repeat = std::max(1, std::atoi(argv[++i]));
    else if (a == "--block-size") block = std::atoi(argv[++i]);
    else if (a == "--jobs") jobs = std::atoi(argv[++i]);
    else return Usage();
  }
  if (input.empty() || output.empty() || modelDir.empty()) return Usage();

  unsigned int count = 0;
  const W2XConvProcessor* procs = w2xconv_get_processor_list(&count);
  std::printf("processor: %s (sub-type %d, %d cores)\n", procs[0].dev_name, procs[0].sub_type, procs[0].num_core);

  const std::wstring in = Wide(input), out = Wide(output), dir = Wide(modelDir);
  const int params[6] = {W2XCONV_IMWRITE_WEBP_QUALITY, 101, W2XCONV_IMWRITE_JPEG_QUALITY, 90,
                         W2XCONV_IMWRITE_PNG_COMPRESSION, 5};
  std::vector<double> seconds;
  double flops = 0, filterSec = 0;
  for (int r = 0; r < repeat; ++r) {
    const auto start = std::chrono::steady_clock::now();
    W2XConv* conv = w2xconv_init_with_tta(W2XCONV_GPU_AUTO, jobs, 3, tta);
    if (!conv) {
      std::fprintf(stderr, "no converter\n");
      return 1;
    }
    if (w2xconv_load_model(noise, conv, dir.c_str()) != 0) return Fail(conv, "loading the models"), 1;
    if (w2xconv_convert_file(conv, out.c_str(), in.c_str(), noise, scale, block, params) != 0)
      return Fail(conv, "converting"), 1;
    flops += conv->flops;
    filterSec += conv->filter_sec;
    const double gflop = conv->flops / 1e9, filter = conv->filter_sec;
    w2xconv_fini(conv);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::printf("run %d: %.3f s, filter %.3f s, %.1f GFLOP\n", r + 1, seconds.back(), filter, gflop);
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds.size() % 2 ? seconds[seconds.size() / 2]
                                           : (seconds[seconds.size() / 2 - 1] + seconds[seconds.size() / 2]) / 2;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("seconds=%.3f gflops=%.1f peak_rss_mb=%ld\n", median, filterSec > 0 ? flops / filterSec / 1e9 : 0.0,
              usage.ru_maxrss / 1024);
  return 0;
}
