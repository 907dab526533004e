// Wide printf-style texts for messages and scripts: the format counted
// first, then written into a buffer of exactly that size. Formats follow the
// program's convention (%s takes a wide text).
#pragma once

#include <string>

// The formatted text; empty when the format or an argument is bad.
std::wstring FormatWide(const wchar_t* format, ...);
// The decimal text of value.
std::wstring IntToWide(int value);
