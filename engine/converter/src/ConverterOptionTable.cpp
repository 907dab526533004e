/*
 * Builds the front end's option table. Each option registers itself with cmd_ as it is
 * constructed, taking its default, its help text and, for a few, a fixed set of allowed values.
 * Members are declared in the order construction needs: the value lists come before the
 * constraints that point to them, the output object and cmd_ come before the options that register
 * with cmd_, and each option takes its constraint's address.
 */
#include "converter/ConverterOptionTable.h"

namespace {

// This is the message the command-line object shows at the head of its usage text.
constexpr const char* kBanner = "Lumivex picture enlarger: in-process converter";

}  // namespace

// Only noise level, scale ratio and model folder come from the caller; every other default is
// fixed here. With the table never parsed, these defaults decide the run: mode noise-scale, log
// level 3, PNG compression 5, image quality -1, output format png, auto naming on, subfolders and
// recursion off, jobs 0 and processor -1. Input is marked required, yet only its empty default is
// ever held. The final true of cmd_ adds the help and version switches.
ConverterOptionTable::ConverterOptionTable(int noiseLevelDefault, double scaleRatioDefault,
                                           const std::string& modelDirDefault)
    : output_(std::make_unique<CustomFailOutput>()),
      cmd_(kBanner, ' ', "", true),
      input("i", "input", "path to input image file or directory (you should use the full path)",
            true, "", "string", cmd_),
      output("o", "output",
             "path to output image file or directory  (you should use the full path)", false,
             "auto", "string", cmd_),
      recursiveDirectory(
          "r", "recursive-directory",
          "Search recursively through directories to find more images to process.\n"
          "If this is set to 0 it will only check in the directory specified if the input is a "
          "directory instead of an image. (0 or 1)",
          false, false, "bool", cmd_),
      autoNaming("a", "auto-naming",
                 "Add postfix to output name when output path is not specified.\n"
                 "Set 0 to disable this. (0 or 1)",
                 false, true, "bool", cmd_),
      generateSubdir("g", "generate-subdir",
                     "Generate sub folder when recursive directory is enabled.\n"
                     "Set 1 to enable this. (0 or 1)",
                     false, false, "bool", cmd_),
      tta("t", "tta", "Enable Test-Time Augmentation mode. (0 or 1)", false, false, "bool", cmd_),
      silent("s", "silent", "Enable silent mode. (same as --log-level 1)", cmd_, false),
      logLevel("v", "log-level", "Set log level", false, 3, &logLevelConstraint_, cmd_),
      mode("m", "mode", "image processing mode", false, "noise-scale", &modeConstraint_, cmd_),
      noiseLevel("", "noise-level", "noise reduction level", false, noiseLevelDefault,
                 &noiseLevelConstraint_, cmd_),
      scaleRatio("", "scale-ratio", "custom scale ratio", false, scaleRatioDefault, "double",
                 cmd_),
      modelDir("", "model-dir", "path to custom model directory (don't append last / )", false,
               modelDirDefault, "string", cmd_),
      jobs("j", "jobs", "number of threads launching at the same time", false, 0, "integer",
           cmd_),
      processor("p", "processor", "set target processor", false, -1, "integer", cmd_),
      forceOpenCL("", "force-OpenCL", "force to use OpenCL on Intel Platform", cmd_, false),
      resume("z", "resume", "Ignores files in input stream that have already been converted",
             cmd_, false),
      disableGpu("", "disable-gpu", "disable GPU", cmd_, false),
      blockSize("", "block-size", "block size", false, 0, "integer", cmd_),
      imageQuality("q", "image-quality",
                   "JPEG & WebP Compression quality (0-101, 0 being smallest size and lowest "
                   "quality), use 101 for lossless WebP",
                   false, -1, "0-101", cmd_),
      pngCompression("c", "png-compression",
                     "Set PNG compression level (0-9), 9 = Max compression (slowest & smallest)",
                     false, 5, "0-9", cmd_),
      outputFormat("f", "output-format",
                   "The format used when running in recursive/folder mode\n"
                   "See --list-supported-formats for a list of supported formats/extensions.",
                   false, "png", "png,jpg,webp,...", cmd_),
      listProcessor("l", "list-processor", "dump processor list", cmd_, false),
      listOpenCVFormats("", "list-opencv-formats",
                        " (deprecated. Use --list-supported-formats) dump opencv supported format "
                        "list",
                        cmd_, false),
      listSupportedFormats("", "list-supported-formats", "dump currently supported format list",
                           cmd_, false) {
  // The command line keeps only the pointer and does not delete it. output_ owns the object and,
  // because it is declared before cmd_, is destroyed after it.
  cmd_.setOutput(output_.get());
}
