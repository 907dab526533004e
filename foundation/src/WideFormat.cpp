#include "foundation/WideFormat.h"

#include <cstdarg>
#include <vector>

#include "win32/format.h"

namespace {

std::wstring FormatWideV(const wchar_t* format, va_list args) {
  if (!format) return std::wstring();
  va_list counting;
  va_copy(counting, args);
  const int count = _vscwprintf(format, counting);
  va_end(counting);
  if (count < 0) return std::wstring();
  std::vector<wchar_t> buffer(static_cast<size_t>(count) + 1, L'\0');
  if (_vsnwprintf_s(buffer.data(), buffer.size(), static_cast<size_t>(count), format, args) < 0) return std::wstring();
  return std::wstring(buffer.data());
}

}  // namespace

std::wstring FormatWide(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = FormatWideV(format, args);
  va_end(args);
  return text;
}

std::wstring IntToWide(int value) { return FormatWide(L"%d", value); }
