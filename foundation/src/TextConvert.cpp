/*
 * Converts text between UTF-8, the ANSI code page and wide strings, and between UTF-16 units and
 * wchar_t text. Each conversion has a form that returns success and fills a target, and a value
 * form built from it by ValueForm. Narrow-to-narrow conversions go through wide text in two steps,
 * and every narrow or wide source is cut at its first zero.
 */
#include "foundation/TextConvert.h"

#include <cstdint>

#include "win32/codepage.h"
#include "win32/text_convert.h"

namespace {

// The text up to its first zero; the target changes only on success.
bool ToWide(UINT codePage, const std::string& source, std::wstring& target) {
  // c_str makes the view end at the first embedded zero, so any bytes after it are dropped.
  return CodePageToWide(codePage, std::string_view(source.c_str()), target);
}

// The same cut at the first zero as in ToWide, in the other direction.
bool ToNarrow(UINT codePage, const std::wstring& source, std::string& target) {
  return WideToCodePage(codePage, std::wstring_view(source.c_str()), target);
}

// Narrow to narrow through wide text; the target changes only on success.
bool ThroughWide(UINT from, UINT to, const std::string& source, std::string& target) {
  std::wstring wide;
  std::string out;
  // Short-circuit: the narrowing step is skipped when widening fails.
  if (!ToWide(from, source, wide) || !ToNarrow(to, wide, out)) return false;
  target = std::move(out);
  return true;
}

// The success flag is dropped, so callers see only the resulting string, which starts out empty.
template <class Out, class In>
Out ValueForm(bool (*convert)(const In&, Out&), const In& source) {
  Out out;
  convert(source, out);
  return out;
}

}  // namespace

bool Utf82Unicode(const std::string& source, std::wstring& target) { return ToWide(CP_UTF8, source, target); }
// The explicit template arguments pick the bool overload of the same name, since the function
// pointer type must match it exactly.
std::wstring Utf82Unicode(const std::string& source) { return ValueForm<std::wstring, std::string>(Utf82Unicode, source); }

bool Unicode2Utf8(const std::wstring& source, std::string& target) { return ToNarrow(CP_UTF8, source, target); }
std::string Unicode2Utf8(const std::wstring& source) { return ValueForm<std::string, std::wstring>(Unicode2Utf8, source); }

bool Acsi2WideByte(const std::string& source, std::wstring& target) { return ToWide(CP_ACP, source, target); }
std::wstring Acsi2WideByte(const std::string& source) { return ValueForm<std::wstring, std::string>(Acsi2WideByte, source); }

bool WideByte2Acsi(const std::wstring& source, std::string& target) { return ToNarrow(CP_ACP, source, target); }
std::string WideByte2Acsi(const std::wstring& source) { return ValueForm<std::string, std::wstring>(WideByte2Acsi, source); }

bool Utf82Acsi(const std::string& source, std::string& target) {
  return ThroughWide(CP_UTF8, CP_ACP, source, target);
}
std::string Utf82Acsi(const std::string& source) { return ValueForm<std::string, std::string>(Utf82Acsi, source); }

bool Acsi2Utf8(const std::string& source, std::string& target) {
  return ThroughWide(CP_ACP, CP_UTF8, source, target);
}
std::string Acsi2Utf8(const std::string& source) { return ValueForm<std::string, std::string>(Acsi2Utf8, source); }

std::u16string WideToUtf16(const std::wstring& text) {
  std::u16string units;
  for (wchar_t c : text) {
    const auto v = static_cast<uint32_t>(c);
    // Values above 0xFFFF become a surrogate pair: for U+1F600, v - 0x10000 = 0xF600, so the high
    // unit is 0xD800 + 0x3D = 0xD83D and the low unit 0xDC00 + 0x200 = 0xDE00.
    if (v >= 0x10000 && v <= 0x10FFFF) {
      units += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
    } else {
      // Other values, lone surrogates included, are narrowed to 16 bits as they stand.
      units += static_cast<char16_t>(v);
    }
  }
  return units;
}

std::wstring Utf16ToWide(std::u16string_view units) {
  std::wstring out;
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t u = units[i];
    // A high surrogate joins the next unit only when that unit is a low surrogate; otherwise each
    // unit is copied alone.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      // Inverse of the split: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      out += static_cast<wchar_t>(u);
    }
  }
  return out;
}

std::wstring Exception2Unicode(const std::exception& error) {
  // what() from a custom exception may return null; an empty string is converted then.
  const char* what = error.what();
  return Acsi2WideByte(std::string(what ? what : ""));
}
