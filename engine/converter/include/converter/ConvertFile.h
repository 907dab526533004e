// One file through the converter library.
#pragma once

#include <string>

#include "converter/ConversionOptions.h"

struct W2XConv;

// Converts inputFile (made absolute) into destination; true on success. A
// failure throws std::runtime_error with the library's error text, so that the
// run can count the file as errored and show why.
bool ConvertFile(ConversionOptions options, const std::wstring& inputFile,
                 const std::wstring& destination);

// Throws std::runtime_error with the converter's last error text.
[[noreturn]] void ThrowConverterError(W2XConv* converter);
