// Wide printf-style texts for messages and scripts. Formats follow the
// program's convention (%s takes a wide text); the window layer formats.
#pragma once

#include <cstdarg>
#include <string>

#include "win32/format.h"

// The formatted text; empty when the format or an argument is bad.
inline std::wstring FormatWideV(const wchar_t* format, va_list args) { return WideFormatV(format, args); }
template <class... Args>
std::wstring FormatWide(const wchar_t* format, Args... args) {
  return WideFormat(format, args...);
}
// The decimal text of value.
inline std::wstring IntToWide(int value) { return std::to_wstring(value); }
