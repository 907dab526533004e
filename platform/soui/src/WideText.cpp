/*
 * Converts between wide text and UTF-8 with the two-call Win32 pattern: one call sizes the output,
 * and a second call fills it.
 */
#include "WideText.h"

#include "win32/codepage.h"

namespace SOUI {

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = static_cast<int>(text.size());
  const int len = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  // Empty input skips both calls; a failed sizing call, zero or less, yields an empty string.
  std::string out(len > 0 ? len : 0, '\0');
  if (len > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), n, out.data(), len, nullptr, nullptr);
  return out;
}

std::wstring Utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  const int n = static_cast<int>(text.size());
  const int len = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0);
  std::wstring out(len > 0 ? len : 0, L'\0');
  if (len > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), n, out.data(), len);
  return out;
}

}  // namespace SOUI
