// Wide printf-style texts for messages and scripts. Formats follow the
// program's convention (%s takes a wide text).
#pragma once

#include <cstdarg>
#include <string>

// The formatted text; empty when the format or an argument is bad.
std::wstring FormatWideV(const wchar_t* format, va_list args);
std::wstring FormatWide(const wchar_t* format, ...);
// The decimal text of value.
std::wstring IntToWide(int value);
