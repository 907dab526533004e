/*
 * Small helpers that read attribute text: a case-insensitive compare, lower-casing, whitespace
 * trimming, and parsers for integers, booleans, colours, integer lists and four-edge rectangles.
 * ParseColor and ParseRectEdges both read their numbers through ParseIntList. None of these
 * throws; a bad value gives false, 0 or a partial count instead.
 */
#include "soui/SAttrParse.h"

#include <cwchar>
#include <cwctype>

namespace SOUI {

bool EqualNoCase(LPCWSTR a, LPCWSTR b) {
  // Two nulls compare equal, and a null never equals real text.
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b)
    if (std::towlower(*a) != std::towlower(*b)) return false;
  // The strings are equal only if both end at the same point, so "ab" and "abc" differ.
  return *a == *b;
}

std::wstring ToLower(LPCWSTR text) {
  std::wstring out = text ? text : L"";
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

std::wstring Trim(const std::wstring& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::iswspace(text[b])) ++b;
  while (e > b && std::iswspace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

int ParseInt(LPCWSTR value) {
  if (!value) return 0;
  while (std::iswspace(*value)) ++value;
  // A 0x prefix is read as unsigned hex and then cast, so "0xFF" gives 255. Anything else is read
  // as base 10, and trailing text is ignored: "12px" gives 12.
  if (value[0] == L'0' && (value[1] == L'x' || value[1] == L'X'))
    return static_cast<int>(std::wcstoul(value + 2, nullptr, 16));
  return static_cast<int>(std::wcstol(value, nullptr, 10));
}

bool ParseBool(LPCWSTR value) {
  // Only "0" and "false" in any case give false. A null pointer, "no" and any other text give
  // true.
  return !(value && (std::wcscmp(value, L"0") == 0 || EqualNoCase(value, L"false")));
}

bool ParseColor(LPCWSTR value, COLORREF& color) {
  if (!value) return false;
  std::wstring v = Trim(value);
  // Three digits scale each nibble by 17, so "#F00" gives (255,0,0,255). Six digits are r,g,b with
  // opaque alpha, and eight digits are r,g,b,a. Any other length, including none, fails.
  if (!v.empty() && v[0] == L'#') {
    std::wstring hex = v.substr(1);
    for (wchar_t c : hex)
      if (!std::iswxdigit(c)) return false;
    unsigned long n = hex.empty() ? 0 : std::wcstoul(hex.c_str(), nullptr, 16);
    switch (hex.size()) {
      case 3:
        color = RGBA(((n >> 8) & 0xF) * 17, ((n >> 4) & 0xF) * 17, (n & 0xF) * 17, 255);
        return true;
      case 6:
        color = RGBA((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF, 255);
        return true;
      case 8:
        color = RGBA((n >> 24) & 0xFF, (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
        return true;
      default:
        return false;
    }
  }
  std::wstring lower = ToLower(v.c_str());
  // The prefix is checked on the lowercased text, so "RGB(1,2,3)" is accepted. rgb keeps alpha at
  // 255, and too few numbers fail; numbers beyond the expected count are not read.
  bool alpha = lower.rfind(L"rgba(", 0) == 0;
  if (!alpha && lower.rfind(L"rgb(", 0) != 0) return false;
  int parts[4] = {0, 0, 0, 255};
  size_t open = lower.find(L'(');
  int n = ParseIntList(lower.c_str() + open + 1, parts, alpha ? 4 : 3);
  if (n != (alpha ? 4 : 3)) return false;
  color = RGBA(parts[0], parts[1], parts[2], parts[3]);
  return true;
}

int ParseIntList(LPCWSTR value, int* out, int count) {
  if (!value) return 0;
  int n = 0;
  const wchar_t* p = value;
  while (n < count && *p) {
    while (*p && (std::iswspace(*p) || *p == L',')) ++p;
    if (!*p) break;
    wchar_t* end = nullptr;
    long v = std::wcstol(p, &end, 10);
    if (end == p) break;
    out[n++] = static_cast<int>(v);
    p = end;
  }
  return n;
}

RECT ParseRectEdges(LPCWSTR value) {
  int v[4] = {0, 0, 0, 0};
  int n = ParseIntList(value, v, 4);
  // One value sets all four edges. Two values set left/right to the first and top/bottom to the
  // second, so "5,10" gives {5,10,5,10}. With three values the bottom edge stays 0.
  if (n == 1) return RECT{v[0], v[0], v[0], v[0]};
  if (n == 2) return RECT{v[0], v[1], v[0], v[1]};
  return RECT{v[0], v[1], v[2], v[3]};
}

}  // namespace SOUI
