/*
 * Builds the options shared by every file of one run and derives from them the postfix that
 * auto-naming adds to output names. The postfix starts as "_" and gains one bracketed tag for each
 * step the run performs.
 */
#include "converter/ConversionOptions.h"

#include <charconv>
#include <utility>

#include "w2xc/w2xconv.h"

namespace {

// Fixed notation with two decimals and always a dot, whatever the locale.
std::wstring TwoDecimals(double value) {
  char buffer[512];  // room for any double in fixed notation
  // std::to_chars never consults the locale, so the decimal point is always a dot, and the ASCII
  // digits widen unchanged into the wide string.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::wstring(buffer, end.ptr);
}

}  // namespace

ConversionOptions::ConversionOptions(int mode, int noiseLevel, double scaleRatio, int blockSize,
                                     W2XConv* converter, const int* writeParams,
                                     std::wstring originPath, std::wstring outputFormat,
                                     int namingFlags)
    : mode(mode),
      noiseLevel(noiseLevel),
      scaleRatio(scaleRatio),
      blockSize(blockSize),
      converter(converter),
      writeParams(writeParams),
      postfix(L"_"),
      originPath(std::move(originPath)),
      outputFormat(std::move(outputFormat)),
      namingFlags(namingFlags) {
  // For example, mode kModeScale alone with ratio 1.5 gives "_[x1.50]". With neither mode bit set
  // and no augmentation, the postfix stays "_".
  if (mode & kModeNoise) postfix += L"[L" + std::to_wstring(noiseLevel) + L"]";
  if (mode & kModeScale) postfix += L"[x" + TwoDecimals(scaleRatio) + L"]";
  // This reads the handle, so converter must be non-null whenever options are built.
  if (converter->tta_mode) postfix += L"[T]";
}
