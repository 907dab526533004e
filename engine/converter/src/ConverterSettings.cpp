/*
 * Builds one ConverterSettings from the parsed option table and the converter arguments. Paths and
 * plain options are copied, while flag combinations are folded into the GPU mode, log level, mode
 * bits and naming bits, and the quality options become image-write parameters. When the input is a
 * folder, the output gets a trailing '/' so that generate_output_location treats it as a folder.
 * originPath is the absolute input with one trailing separator removed.
 */
#include "converter/ConverterSettings.h"

#include <filesystem>
#include <system_error>

#include "converter/ConversionOptions.h"
#include "converter/ConverterOptionTable.h"
#include "converter/ConverterText.h"

namespace {

// OpenCV's image-write parameter codes.
constexpr int kWebpQuality = 64;
constexpr int kJpegQuality = 1;
constexpr int kPngCompression = 16;

// The error_code overload makes a missing or unreadable path give false instead of throwing. A
// wide path that ToFsPath cannot convert becomes the empty path, which is not a folder either.
bool IsFolder(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::is_directory(ToFsPath(path), error);
}

}  // namespace

ConverterSettings ComputeSettings(ConverterOptionTable& table, const ConverterArguments& args) {
  ConverterSettings s;
  s.input = args.input;
  s.output = args.output;
  s.modelDir = args.modelDir;
  s.inputIsFolder = IsFolder(args.input);

  // disableGpu wins over forceOpenCL: both set gives 0, only forceOpenCL gives 2, and neither
  // gives 1.
  s.gpuMode = table.disableGpu.getValue() ? 0 : table.forceOpenCL.getValue() ? 2 : 1;
  // silent overrides any requested log level with 1.
  s.logLevel = table.silent.getValue() ? 1 : table.logLevel.getValue();
  s.processor = table.processor.getValue();
  s.jobs = table.jobs.getValue();
  s.tta = table.tta.getValue();
  s.recursive = table.recursiveDirectory.getValue();
  s.resume = table.resume.getValue();
  s.noiseLevel = table.noiseLevel.getValue();
  s.scaleRatio = table.scaleRatio.getValue();
  s.blockSize = table.blockSize.getValue();

  const int quality = table.imageQuality.getValue();
  // The vector alternates code and value. A quality of -1 means none was given, so WebP gets 101
  // and JPEG 90; any other quality, such as 75, goes to both formats.
  s.writeParams = {kWebpQuality, quality == -1 ? 101 : quality,
                   kJpegQuality, quality == -1 ? 90 : quality,
                   kPngCompression, table.pngCompression.getValue()};
  s.outputFormat = FromAnsi(table.outputFormat.getValue());

  const std::string& mode = table.mode.getValue();
  // These are substring tests, so "noise_scale" sets both bits, and a mode containing neither word
  // adds no bit.
  if (mode.find("noise") != std::string::npos) s.mode |= kModeNoise;
  if (mode.find("scale") != std::string::npos) s.mode |= kModeScale;

  if (table.autoNaming.getValue()) s.namingFlags |= kNamingAuto;
  // Subfolder naming needs all three: a folder input, the option, and recursion.
  if (s.inputIsFolder && table.generateSubdir.getValue() && s.recursive)
    s.namingFlags |= kNamingSubdirs;

  // Only a final '/' marks a folder here; "auto" keeps its meaning, and an
  // empty location must not turn into the file-system root.
  if (s.inputIsFolder && !s.output.empty() && s.output.back() != L'/' && s.output != L"auto")
    s.output += L'/';

  s.originPath = AbsolutePath(s.input);
  // One separator is dropped so that InFolder's originPath.size() + 1 skips exactly one separator;
  // for example, "/pics/" becomes "/pics".
  if (!s.originPath.empty() && (s.originPath.back() == L'\\' || s.originPath.back() == L'/'))
    s.originPath.pop_back();
  return s;
}
