#include "foundation/StringConvert.h"

#include "win32/codepage.h"

using SOUI::SStringA;
using SOUI::SStringW;

namespace {

std::string Narrow(UINT codePage, const SStringW& text) {
  if (text.IsEmpty()) return {};
  int n = WideCharToMultiByte(codePage, 0, text.c_str(), text.GetLength(), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(codePage, 0, text.c_str(), text.GetLength(), out.data(), n, nullptr, nullptr) != n)
    return {};
  return out;
}

}  // namespace

std::string SStringW2Utf8(const SStringW& text) { return Narrow(CP_UTF8, text); }

SStringW Utf82SStringW(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  SStringW out;
  wchar_t* buf = out.GetBufferSetLength(n);
  if (MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), buf, n) != n) return {};
  return out;
}

SStringA SStringW2Utf8A(const SStringW& text) {
  std::string s = Narrow(CP_UTF8, text);
  return SStringA(s.data(), static_cast<int>(s.size()));
}

SStringA SStringW2OemA(const SStringW& text) {
  std::string s = Narrow(CP_OEMCP, text);
  return SStringA(s.data(), static_cast<int>(s.size()));
}
