/*
 * Converts between SOUI wide strings and UTF-8 or the OEM code page.
 */
#include "foundation/StringConvert.h"

#include "win32/codepage.h"
#include "win32/text_convert.h"

using SOUI::SStringA;
using SOUI::SStringW;

namespace {

std::string Narrow(UINT codePage, const SStringW& text) {
  // The length comes from GetLength, not from a terminator, so text after an embedded null is
  // converted too.
  return WideToCodePage(codePage, std::wstring_view(text.c_str(), static_cast<size_t>(text.GetLength())));
}

}  // namespace

std::string SStringW2Utf8(const SStringW& text) { return Narrow(CP_UTF8, text); }

SStringW Utf82SStringW(const std::string& text) {
  const std::wstring wide = CodePageToWide(CP_UTF8, text);
  return SStringW(wide.data(), static_cast<int>(wide.size()));
}

SStringA SStringW2Utf8A(const SStringW& text) {
  std::string s = Narrow(CP_UTF8, text);
  return SStringA(s.data(), static_cast<int>(s.size()));
}

SStringA SStringW2OemA(const SStringW& text) {
  std::string s = Narrow(CP_OEMCP, text);
  return SStringA(s.data(), static_cast<int>(s.size()));
}
