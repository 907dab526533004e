// Wide printf-style formatting with the Windows convention: in a wide format
// %s and %c take wide arguments, %S, %hs and %hc narrow ones (text in the ANSI
// code page), %ls/%ws/%lc explicit wide; %I64d, %I32d and %Id work as on
// Windows. Numbers always use '.' as the decimal point.
// Narrow printf is the C library's own.
#pragma once

#include <locale.h>

#include <cstdarg>
#include <cstddef>
#include <string>

#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif

// Number of characters the text would have, without the terminator; -1 on a
// bad format or argument.
int _vscwprintf(const wchar_t* format, va_list args);
int _scwprintf(const wchar_t* format, ...);

// Bounded formatting. Returns the characters written (without terminator).
// When the text does not fit: with count == _TRUNCATE the buffer holds the
// truncated text and -1 is returned; otherwise the buffer is emptied and -1
// is returned. The buffer is always terminated when sizeOfBuffer > 0.
int _vsnwprintf_s(wchar_t* buffer, size_t sizeOfBuffer, size_t count, const wchar_t* format,
                  va_list args);
int _snwprintf_s(wchar_t* buffer, size_t sizeOfBuffer, size_t count, const wchar_t* format, ...);
int vswprintf_s(wchar_t* buffer, size_t sizeOfBuffer, const wchar_t* format, va_list args);
int swprintf_s(wchar_t* buffer, size_t sizeOfBuffer, const wchar_t* format, ...);

template <size_t N>
int swprintf_s(wchar_t (&buffer)[N], const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswprintf_s(buffer, N, format, args);
  va_end(args);
  return n;
}

// Formats into a std::wstring in one pass; returns the length, or -1 (and
// leaves `out` empty) on a bad format or argument.
int WideFormatTo(std::wstring& out, const wchar_t* format, va_list args);
// Convenience forms: the formatted text, empty on failure.
std::wstring WideFormatV(const wchar_t* format, va_list args);
std::wstring WideFormat(const wchar_t* format, ...);

// While it lives, printf-family calls on this thread write numbers in the "C"
// convention ('.' as decimal point, no grouping) and multibyte text in the
// ANSI code set, whatever the process locale.
class FormattingLocaleScope {
 public:
  FormattingLocaleScope();
  ~FormattingLocaleScope();
  FormattingLocaleScope(const FormattingLocaleScope&) = delete;
  FormattingLocaleScope& operator=(const FormattingLocaleScope&) = delete;

 private:
  locale_t previous_;
};

// The program is built for wide text: the _t names map to the wide forms.
#define _vsctprintf _vscwprintf
#define _sctprintf _scwprintf
#define _vsntprintf_s _vsnwprintf_s
#define _sntprintf_s _snwprintf_s
#define _vstprintf_s vswprintf_s
#define _stprintf_s swprintf_s
