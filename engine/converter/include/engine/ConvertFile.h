// One file through the converter library.
#pragma once

#include <string>

#include "engine/ConversionOptions.h"

struct W2XConv;

// Converts inputFile (made absolute) into destination. False when the library
// fails or anything throws; the library's error text is not shown.
bool ConvertFile(ConversionOptions options, const std::wstring& inputFile,
                 const std::wstring& destination);

// Throws std::runtime_error with the converter's last error text.
[[noreturn]] void ThrowConverterError(W2XConv* converter);
