/*
 * Sends one file through the converter library and turns any failure code into a
 * std::runtime_error that carries the library's error text.
 */
#include "converter/ConvertFile.h"

#include <stdexcept>

#include "converter/ConverterText.h"
#include "w2xc/w2xconv.h"

void ThrowConverterError(W2XConv* converter) {
  // The returned text is released with w2xconv_free on both paths. It is copied first so that the
  // throw can carry it.
  char* text = w2xconv_strerror(converter);
  std::string copy;
  try {
    copy = text ? text : "";
  } catch (...) {
    w2xconv_free(text);
    throw;
  }
  w2xconv_free(text);
  throw std::runtime_error(copy);
}

bool ConvertFile(ConversionOptions options, const std::wstring& inputFile,
                 const std::wstring& destination) {
  const std::wstring source = AbsolutePath(inputFile);
  // Without the scale bit the ratio is forced to 1.0, so a noise-only run keeps the picture size.
  const double scale = (options.mode & kModeScale) ? options.scaleRatio : 1.0;
  const int result =
      w2xconv_convert_file(options.converter, destination.c_str(), source.c_str(),
                           options.noiseLevel, scale, options.blockSize, options.writeParams);
  // Any non-zero result throws, so this function returns only true.
  if (result != 0) ThrowConverterError(options.converter);
  return true;
}
