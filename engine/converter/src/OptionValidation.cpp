/*
 * Checks option ranges and the output format in a fixed order. The first failure is printed to
 * stdout and ends the process, so returning means every check passed.
 */
#include <cstdlib>

#include "converter/ConverterOptionTable.h"
#include "converter/ConverterText.h"
#include "converter/SupportedFormats.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  WriteStdout(message);
  std::exit(-1);
}

}  // namespace

void ValidateOptionsOrExit(ConverterOptionTable& table) {
  // Written as two tests so that a ratio that is not a number passes.
  const double scale = table.scaleRatio.getValue();
  if (scale < 0 || scale > 1024) Fail("Error: Scale Ratio range is 0-1024\n");

  const int png = table.pngCompression.getValue();
  if (png < 0 || png > 9)
    Fail("Error: PNG Compression level range is 0-9, 9 being the slowest and resulting in the "
         "smallest file size.\n");

  const int quality = table.imageQuality.getValue();
  // -1 is accepted as "no quality given", which ComputeSettings maps to a default for each format.
  if (quality < -1 || quality > 101)
    Fail("Error: JPEG & WebP Compression quality range is 0-101! (0 being smallest size and "
         "lowest quality), use 101 for lossless WebP\n");

  const std::string& format = table.outputFormat.getValue();
  // The test ignores case and accepts a leading dot; JP2 is listed in the table but refused.
  if (!IsSupportedExtension(format))
    Fail("Unsupported output extension: " + format +
         "\nUse option --list-supported-formats to see a list of supported formats");
}
