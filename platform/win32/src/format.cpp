#include "win32/format.h"

#include <cerrno>
#include <cstdio>
#include <cwchar>

#include "ansi_locale.h"

FormattingLocaleScope::FormattingLocaleScope() : previous_(uselocale(win32_detail::FormattingLocale())) {}
FormattingLocaleScope::~FormattingLocaleScope() { uselocale(previous_); }

namespace {

bool IsFlag(wchar_t c) {
  return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0' || c == L'\'';
}
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Rewrites one Windows-convention format into glibc's. Only the length
// modifiers and the string/character conversions differ; the rest is copied.
void TranslateFormat(const wchar_t* f, std::wstring& out) {
  out.clear();
  while (*f) {
    if (*f != L'%') {
      out += *f++;
      continue;
    }
    out += *f++;
    if (*f == L'%') {
      out += *f++;
      continue;
    }
    // Argument position (n$), flags, width, precision.
    while (IsDigit(*f) || *f == L'$' || IsFlag(*f) || *f == L'*' || *f == L'.') out += *f++;

    // Length modifier as written.
    enum { kNone, kShort, kLong, kOther } kind = kNone;
    std::wstring length;
    for (;;) {
      if (f[0] == L'I' && f[1] == L'6' && f[2] == L'4') {
        length += L"ll";
        f += 3;
        kind = kOther;
      } else if (f[0] == L'I' && f[1] == L'3' && f[2] == L'2') {
        f += 3;  // 32-bit: the default int size
        kind = kOther;
      } else if (f[0] == L'I') {
        length += L"z";
        ++f;
        kind = kOther;
      } else if (*f == L'h') {
        length += *f++;
        kind = kShort;
      } else if (*f == L'l' || *f == L'w') {
        length += L'l';
        ++f;
        kind = (kind == kLong) ? kOther : kLong;  // "ll" is a number size
      } else if (*f == L'L' || *f == L'q' || *f == L'j' || *f == L'z' || *f == L't') {
        length += *f++;
        kind = kOther;
      } else {
        break;
      }
    }
    if (!*f) {
      out += length;
      break;
    }
    wchar_t conv = *f++;
    switch (conv) {
      case L's':
      case L'c':
        // Wide unless explicitly short.
        out += (kind == kShort) ? L"" : L"l";
        out += conv;
        break;
      case L'S':
      case L'C':
        // Narrow unless explicitly long.
        out += (kind == kLong) ? L"l" : L"";
        out += static_cast<wchar_t>(conv == L'S' ? L's' : L'c');
        break;
      default:
        out += length;
        out += conv;
        break;
    }
  }
}

// Formats into buf (capacity cap, cap > 0) in the formatting locale.
// Returns the length, or -1 when the text does not fit or cannot be formatted.
int FormatInto(wchar_t* buf, size_t cap, const wchar_t* glibcFormat, va_list args) {
  const FormattingLocaleScope formatting;
  return vswprintf(buf, cap, glibcFormat, args);
}

// Exact length through a memory stream; -1 for a real formatting error.
int FormatToString(std::wstring& out, const wchar_t* glibcFormat, va_list args) {
  wchar_t* data = nullptr;
  size_t size = 0;
  FILE* stream = open_wmemstream(&data, &size);
  if (!stream) return -1;
  int n;
  {
    const FormattingLocaleScope formatting;
    n = vfwprintf(stream, glibcFormat, args);
  }
  fclose(stream);
  if (n >= 0) out.assign(data, size);
  free(data);
  return n;
}

std::wstring& TranslatedFormat(const wchar_t* format) {
  thread_local std::wstring translated;
  TranslateFormat(format, translated);
  return translated;
}

}  // namespace

int WideFormatTo(std::wstring& out, const wchar_t* format, va_list args) {
  out.clear();
  if (!format) return -1;
  const std::wstring& fmt = TranslatedFormat(format);

  // Most texts are short: try a stack buffer first, and take the exact route
  // only when it overflows (vswprintf does not say how much was needed).
  wchar_t small[512];
  va_list again;
  va_copy(again, args);
  int n = FormatInto(small, 512, fmt.c_str(), args);
  if (n >= 0) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    n = FormatToString(out, fmt.c_str(), again);
  }
  va_end(again);
  return n;
}

std::wstring WideFormatV(const wchar_t* format, va_list args) {
  std::wstring out;
  WideFormatTo(out, format, args);
  return out;
}

std::wstring WideFormat(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring out = WideFormatV(format, args);
  va_end(args);
  return out;
}

int _vscwprintf(const wchar_t* format, va_list args) {
  std::wstring out;
  return WideFormatTo(out, format, args);
}

int _scwprintf(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vscwprintf(format, args);
  va_end(args);
  return n;
}

int _vsnwprintf_s(wchar_t* buffer, size_t sizeOfBuffer, size_t count, const wchar_t* format,
                  va_list args) {
  if (!buffer || sizeOfBuffer == 0 || !format) {
    errno = EINVAL;
    return -1;
  }
  std::wstring text;
  int n = WideFormatTo(text, format, args);
  if (n < 0) {
    buffer[0] = L'\0';
    errno = EINVAL;
    return -1;
  }
  size_t limit = sizeOfBuffer - 1;
  if (count != _TRUNCATE && count < limit) limit = count;
  if (text.size() <= limit) {
    wmemcpy(buffer, text.data(), text.size());
    buffer[text.size()] = L'\0';
    return n;
  }
  if (count == _TRUNCATE || count < sizeOfBuffer) {
    // Truncation was asked for (or allowed by count): keep what fits.
    wmemcpy(buffer, text.data(), limit);
    buffer[limit] = L'\0';
    return -1;
  }
  buffer[0] = L'\0';
  errno = ERANGE;
  return -1;
}

int _snwprintf_s(wchar_t* buffer, size_t sizeOfBuffer, size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vsnwprintf_s(buffer, sizeOfBuffer, count, format, args);
  va_end(args);
  return n;
}

int vswprintf_s(wchar_t* buffer, size_t sizeOfBuffer, const wchar_t* format, va_list args) {
  // No truncation: a text that does not fit leaves an empty buffer.
  return _vsnwprintf_s(buffer, sizeOfBuffer, sizeOfBuffer, format, args);
}

int swprintf_s(wchar_t* buffer, size_t sizeOfBuffer, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswprintf_s(buffer, sizeOfBuffer, format, args);
  va_end(args);
  return n;
}
