// Converts one picture through the converter library, as the front end does
// (new converter, models loaded, one conversion, converter released), and
// reports the median time per picture, the filter throughput and peak memory.
// `--algo both` alternates direct and Winograd runs, so that both meet the
// same load of a shared machine; the direct result goes beside the output
// with ".direct" before its extension.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "w2xc/w2xconv.h"

namespace {

// Widens through the locale that main sets with setlocale; a multibyte string never has more wide
// characters than bytes, so size + 1 is room enough. For "abc", w has 4 characters, n is 3, and
// the result keeps 3. On an invalid sequence each byte is widened as it stands.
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
               "--scale-ratio S [--repeat K] [--block-size B] [--jobs J] [--tta] "
               "[--algo auto|direct|both]\n");
  return 2;
}

// The first three fields of /proc/loadavg, which are the 1, 5 and 15 minute averages; if the file
// cannot be read the strings stay empty.
std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string one, five, fifteen;
  f >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Sorts a copy and takes the middle value, or the mean of the two middle values for an even count:
// {3, 1, 2, 4} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The times of one algorithm.
struct Runs {
  const char* name;
  int algorithm;
  std::wstring output;
  std::vector<double> seconds;
  std::vector<double> cpuSeconds;  // the process's processor time, all threads
  // Summed over all runs, so the throughput printed at the end is total operations over total
  // filter time rather than a mean of per-run rates.
  double flops = 0, filterSec = 0;
};

// User plus system time of every thread since the process began; main takes differences of it to
// get each run's processor time.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Prints the converter's error text, frees it and releases the converter; callers use the comma
// operator to return 1 from main after it.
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
  std::string algo = "auto";
  double scale = 2.0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    // The only option without a value is checked before hasValue, so --tta may come last.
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
    else if (a == "--algo") algo = argv[++i];
    else return Usage();
  }
  if (input.empty() || output.empty() || modelDir.empty()) return Usage();

  unsigned int count = 0;
  const W2XConvProcessor* procs = w2xconv_get_processor_list(&count);
  // Only the first entry of the processor list is reported.
  std::printf("processor: %s (sub-type %d, %d cores)\n", procs[0].dev_name, procs[0].sub_type, procs[0].num_core);

  const std::wstring in = Wide(input), dir = Wide(modelDir);
  std::vector<Runs> algos;
  if (algo == "auto" || algo == "both") algos.push_back({"winograd", W2XCONV_ALGO_AUTO, Wide(output), {}, {}});
  if (algo == "direct" || algo == "both") {
    std::string path = output;
    // With "both" the direct result gets its own name: out.png becomes out.direct.png, and a name
    // without a dot gets ".direct" at its end.
    if (algo == "both") {
      const size_t dot = path.rfind('.');
      path.insert(dot == std::string::npos ? path.size() : dot, ".direct");
    }
    algos.push_back({"direct", W2XCONV_ALGO_DIRECT, Wide(path), {}, {}});
  }
  if (algos.empty()) return Usage();
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  const int params[6] = {W2XCONV_IMWRITE_WEBP_QUALITY, 101, W2XCONV_IMWRITE_JPEG_QUALITY, 90,
                         W2XCONV_IMWRITE_PNG_COMPRESSION, 5};
  // Rounds on the outside and algorithms inside, so one Winograd run and one direct run follow
  // each other in every round.
  for (int r = 0; r < repeat; ++r)
    for (Runs& a : algos) {
      // The timed span takes in init, model loading, the conversion and fini, as each picture of
      // the front end does.
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = CpuSeconds();
      W2XConv* conv = w2xconv_init_with_tta(W2XCONV_GPU_AUTO, jobs, 3, tta);
      if (!conv) {
        std::fprintf(stderr, "no converter\n");
        return 1;
      }
      if (w2xconv_set_algorithm(conv, a.algorithm) != 0) return Fail(conv, "choosing the algorithm"), 1;
      if (w2xconv_load_model(noise, conv, dir.c_str()) != 0) return Fail(conv, "loading the models"), 1;
      if (w2xconv_convert_file(conv, a.output.c_str(), in.c_str(), noise, scale, block, params) != 0)
        return Fail(conv, "converting"), 1;
      // The counters are read before w2xconv_fini, which releases conv.
      a.flops += conv->flops;
      a.filterSec += conv->filter_sec;
      const double gflop = conv->flops / 1e9, filter = conv->filter_sec;
      w2xconv_fini(conv);
      a.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      a.cpuSeconds.push_back(CpuSeconds() - cpuStart);
      std::printf("run %d %s: %.3f s, filter %.3f s, %.1f GFLOP, processor %.2f s\n", r + 1, a.name, a.seconds.back(),
                  filter, gflop, a.cpuSeconds.back());
    }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("load average at end: %s\n", LoadAverage().c_str());
  for (const Runs& a : algos)
    std::printf("%s: seconds=%.3f gflops=%.1f processor_seconds=%.2f\n", a.name, Median(a.seconds),
                a.filterSec > 0 ? a.flops / a.filterSec / 1e9 : 0.0, Median(a.cpuSeconds));
  // With two entries, index 0 is Winograd and 1 is direct, from the order in which they were
  // pushed.
  if (algos.size() == 2) {
    // Medians of the ratios of neighbouring runs, which met the same load.
    std::vector<double> ratios, cpuRatios;
    // Pairs runs of the same round by index; both vectors hold one entry per round.
    for (size_t i = 0; i < algos[0].seconds.size(); ++i) {
      ratios.push_back(algos[0].seconds[i] / algos[1].seconds[i]);
      cpuRatios.push_back(algos[0].cpuSeconds[i] / algos[1].cpuSeconds[i]);
    }
    std::printf("winograd/direct=%.3f (medians), %.3f (median of run pairs), processor time %.3f\n",
                Median(algos[0].seconds) / Median(algos[1].seconds), Median(ratios), Median(cpuRatios));
  }
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
  std::printf("peak_rss_mb=%ld\n", usage.ru_maxrss / 1024);
  return 0;
}
