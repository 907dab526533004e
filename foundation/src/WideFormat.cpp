/*
 * Wide printf-style formatting into std::wstring; a null format gives an empty string and formats
 * nothing.
 */
#include "foundation/WideFormat.h"

#include "win32/format.h"

std::wstring FormatWideV(const wchar_t* format, va_list args) {
  return format ? WideFormatV(format, args) : std::wstring();
}

std::wstring FormatWide(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = FormatWideV(format, args);
  va_end(args);
  return text;
}

std::wstring IntToWide(int value) { return FormatWide(L"%d", value); }
