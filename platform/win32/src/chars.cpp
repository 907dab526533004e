/*
 * Maps and compares the case of characters: wide ones go through the C.UTF-8 locale's tables, and
 * narrow ones through ASCII only, so bytes above 0x7F keep their value. The Char* functions map a
 * counted buffer or a zero-terminated text in place. Given a value below 0x10000 instead of a
 * pointer, they map that one character and return it the same way. StrCmpW orders by UTF-16 code
 * units, and the lstrcmpi functions compare lowercased values.
 */
#include "win32/chars.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <cwchar>

namespace {

// Unicode case tables do not depend on the language: use C.UTF-8 always.
locale_t UnicodeLocale() {
  // Made once per process and never freed; falls back to the C locale when C.UTF-8 cannot be
  // created.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the low 16 bits may be set, so (LPWSTR)0x41 is the character 'A', not an address.
bool IsSingleChar(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

}  // namespace

WCHAR ToLowerWide(WCHAR c) { return static_cast<WCHAR>(towlower_l(static_cast<wint_t>(c), UnicodeLocale())); }
WCHAR ToUpperWide(WCHAR c) { return static_cast<WCHAR>(towupper_l(static_cast<wint_t>(c), UnicodeLocale())); }

namespace {

template <class Ch>
DWORD MapBuffer(Ch* text, DWORD length, Ch (*map)(Ch)) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = map(text[i]);
  return length;
}

template <class Ch>
size_t Length(const Ch* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// CharLower/CharUpper: a pointer whose high bits are zero is one character.
template <class Ch>
Ch* MapText(Ch* text, Ch (*map)(Ch)) {
  if (IsSingleChar(text)) {
    auto c = static_cast<Ch>(reinterpret_cast<uintptr_t>(text));
    // Going through the unsigned type keeps a narrow character such as 0xE9 at 0xE9 instead of
    // sign-extending it into a huge pointer value.
    return reinterpret_cast<Ch*>(static_cast<uintptr_t>(static_cast<std::make_unsigned_t<Ch>>(map(c))));
  }
  MapBuffer(text, static_cast<DWORD>(Length(text)), map);
  return text;
}

}  // namespace

DWORD CharLowerBuffW(LPWSTR text, DWORD length) { return MapBuffer(text, length, ToLowerWide); }
DWORD CharUpperBuffW(LPWSTR text, DWORD length) { return MapBuffer(text, length, ToUpperWide); }
DWORD CharLowerBuffA(LPSTR text, DWORD length) { return MapBuffer(text, length, AsciiLower); }
DWORD CharUpperBuffA(LPSTR text, DWORD length) { return MapBuffer(text, length, AsciiUpper); }
LPWSTR CharLowerW(LPWSTR text) { return MapText(text, ToLowerWide); }
LPWSTR CharUpperW(LPWSTR text) { return MapText(text, ToUpperWide); }
LPSTR CharLowerA(LPSTR text) { return MapText(text, AsciiLower); }
LPSTR CharUpperA(LPSTR text) { return MapText(text, AsciiUpper); }

namespace {

// The UTF-16 code unit at position `half` (0 or 1) of c.
unsigned Utf16Unit(wchar_t c, int half) {
  const uint32_t u = static_cast<uint32_t>(c);
  if (u <= 0xFFFF) return u;
  const uint32_t v = u - 0x10000;
  // For U+1F600, v is 0xF600, giving 0xD83D for half 0 and 0xDE00 for half 1.
  return half == 0 ? 0xD800 + (v >> 10) : 0xDC00 + (v & 0x3FF);
}

}  // namespace

int StrCmpW(LPCWSTR a, LPCWSTR b) {
  a = a ? a : L"";
  b = b ? b : L"";
  for (;; ++a, ++b) {
    if (*a == *b) {
      if (!*a) return 0;
      continue;
    }
    // Equal characters were skipped above, so the first differing code unit decides: U+10000 (unit
    // 0xD800) sorts before U+FF01 although its value is larger.
    for (int half = 0; half < 2; ++half) {
      const unsigned x = Utf16Unit(*a, half), y = Utf16Unit(*b, half);
      if (x != y) return x < y ? -1 : 1;
    }
  }
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  a = a ? a : L"";
  b = b ? b : L"";
  for (;; ++a, ++b) {
    // Lowercasing first means letters compare as lowercase: "A" (as 0x61) sorts after "_" (0x5F).
    WCHAR x = ToLowerWide(*a), y = ToLowerWide(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  a = a ? a : "";
  b = b ? b : "";
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(AsciiLower(*a));
    unsigned char y = static_cast<unsigned char>(AsciiLower(*b));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int maxCount) {
  if (!dst || !src || maxCount <= 0) return dst;
  int i = 0;
  // Copies at most maxCount - 1 characters, then a terminator, so maxCount 1 yields an empty
  // string.
  for (; i < maxCount - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = L'\0';
  return dst;
}
