// The user's path against the converter alone: N pictures through the batch
// worker and the converter front end exactly as the program runs a batch
// (headless: no main window to report to), beside the converter library
// converting the same pictures with the same settings. Rounds alternate the
// two, so that each pair meets the same load; the figures are medians.
//
//   batch_bench [--pictures N] [--size WxH] [--scale S] [--noise L]
//               [--format png|jpg] [--rounds R] [--model-dir DIR]
#include <sys/resource.h>

#include <Magick++.h>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/BatchConverter.h"
#include "engine/ConvertSettings.h"
#include "engine/ThumbnailStore.h"
#include "foundation/ProgramPaths.h"
#include "soui/SString.h"
#include "w2xc/w2xconv.h"

namespace fs = std::filesystem;
using SOUI::SStringW;

namespace {

struct Options {
  int pictures = 4;
  int width = 640, height = 480;
  double scale = 2.0;
  int noise = 1;
  std::string format = "png";
  int rounds = 3;
  std::string modelDir = LUMIVEX_SOURCE_DIR "/models";
};

int Usage() {
  std::fprintf(stderr,
               "usage: batch_bench [--pictures N] [--size WxH] [--scale S] [--noise L] [--format png|jpg]\n"
               "                   [--rounds R] [--model-dir DIR]\n");
  return 2;
}

SStringW Wide(const std::string& s) { return SStringW(fs::path(s).wstring().c_str()); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Pictures with detail everywhere, so that no tile is cheaper than another.
std::vector<std::string> MakePictures(const Options& o, const fs::path& folder) {
  std::vector<std::string> paths;
  for (int i = 0; i < o.pictures; ++i) {
    Magick::Image image(Magick::Geometry(o.width, o.height), Magick::Color("grey50"));
    image.addNoise(MagickCore::GaussianNoise);
    image.blur(0, 1.0 + i % 3);
    const std::string path = (folder / ("picture" + std::to_string(i) + "." + o.format)).string();
    image.write(path);
    paths.push_back(path);
  }
  return paths;
}

// What the front end passes to the library for a picture of the batch.
double ConvertAlone(const Options& o, const std::string& in, const std::string& out) {
  const auto start = std::chrono::steady_clock::now();
  const int params[6] = {W2XCONV_IMWRITE_WEBP_QUALITY, 101, W2XCONV_IMWRITE_JPEG_QUALITY, 90,
                         W2XCONV_IMWRITE_PNG_COMPRESSION, 5};
  W2XConv* conv = w2xconv_init_with_tta(W2XCONV_GPU_AUTO, 0, 3, 0);
  const std::wstring model = fs::path(o.modelDir).wstring();
  if (!conv || w2xconv_load_model(o.noise, conv, model.c_str()) != 0 ||
      w2xconv_convert_file(conv, fs::path(out).wstring().c_str(), fs::path(in).wstring().c_str(), o.noise, o.scale, 0,
                           params) != 0) {
    std::fprintf(stderr, "the converter failed on %s\n", in.c_str());
    std::exit(1);
  }
  w2xconv_fini(conv);
  return Seconds(start);
}

// One batch over pictures already listed (their information read, as when
// they were added), on a worker thread as the program runs it.
double ConvertAsABatch(const Options& o, const std::vector<std::string>& pictures, const fs::path& outFolder) {
  ThumbnailStore store;
  for (const std::string& path : pictures) {
    PictureItem item(Wide(path), GetDataTempDir());
    if (!item.LoadInfo()) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      std::exit(1);
    }
    store.Add(item);
  }
  BatchConverter batch;
  batch.store = &store;
  ConvertSettings settings;
  settings.outputFolder = Wide(outFolder.string());
  settings.modelFolder = Wide(o.modelDir);
  settings.noiseLevel = o.noise;
  settings.scaleRatio = o.scale;
  int32_t converted = 0;
  const auto start = std::chrono::steady_clock::now();
  batch.Start();
  std::thread worker([&] { converted = batch.Run(settings); });
  worker.join();
  const double seconds = Seconds(start);
  if (converted != o.pictures) {
    std::fprintf(stderr, "the batch converted %d of %d pictures\n", converted, o.pictures);
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    if (a == "--pictures") o.pictures = std::max(1, std::atoi(v.c_str()));
    else if (a == "--size" && std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) == 2) continue;
    else if (a == "--scale") o.scale = std::atof(v.c_str());
    else if (a == "--noise") o.noise = std::atoi(v.c_str());
    else if (a == "--format" && (v == "png" || v == "jpg")) o.format = v;
    else if (a == "--rounds") o.rounds = std::max(1, std::atoi(v.c_str()));
    else if (a == "--model-dir") o.modelDir = v;
    else return Usage();
  }

  // A private data folder: the batch keeps its work files there.
  std::string root = (fs::temp_directory_path() / "batch-bench-XXXXXX").string();
  if (!mkdtemp(root.data())) return 1;
  setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
  fs::create_directories(root + "/xdg/Lumivex/temp");
  fs::create_directories(root + "/xdg/Lumivex/preview");
  Magick::InitializeMagick(nullptr);
  const std::vector<std::string> pictures = MakePictures(o, root);

  std::printf("%d pictures of %dx%d %s, noise %d, scale %.2f, %d rounds\n", o.pictures, o.width, o.height,
              o.format.c_str(), o.noise, o.scale, o.rounds);
  std::vector<double> alone, batch, ratios;
  for (int r = 0; r < o.rounds; ++r) {
    const fs::path outAlone = fs::path(root) / ("alone" + std::to_string(r));
    const fs::path outBatch = fs::path(root) / ("batch" + std::to_string(r));
    fs::create_directories(outAlone);
    fs::create_directories(outBatch);
    double sum = 0;
    for (size_t i = 0; i < pictures.size(); ++i)
      sum += ConvertAlone(o, pictures[i], (outAlone / ("out" + std::to_string(i) + "." + o.format)).string());
    alone.push_back(sum / o.pictures);
    batch.push_back(ConvertAsABatch(o, pictures, outBatch) / o.pictures);
    ratios.push_back(batch.back() / alone.back());
    std::printf("round %d: converter %.3f s, batch %.3f s per picture (x%.3f)\n", r + 1, alone.back(),
                batch.back(), ratios.back());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("median per picture: converter %.3f s, batch %.3f s; median ratio %.3f (overhead %+.1f %%)\n",
              Median(alone), Median(batch), Median(ratios), (Median(ratios) - 1) * 100);
  std::printf("peak memory of the process: %ld MB\n", usage.ru_maxrss / 1024);
  fs::remove_all(root);
  return 0;
}
