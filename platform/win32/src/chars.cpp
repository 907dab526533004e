#include "win32/chars.h"

#include <locale.h>
#include <wctype.h>

#include <cstring>
#include <cwchar>

namespace {

// Unicode case tables do not depend on the language: use C.UTF-8 always.
locale_t UnicodeLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSingleChar(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

}  // namespace

WCHAR ToLowerWide(WCHAR c) { return static_cast<WCHAR>(towlower_l(static_cast<wint_t>(c), UnicodeLocale())); }
WCHAR ToUpperWide(WCHAR c) { return static_cast<WCHAR>(towupper_l(static_cast<wint_t>(c), UnicodeLocale())); }

DWORD CharLowerBuffW(LPWSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = ToLowerWide(text[i]);
  return length;
}

DWORD CharUpperBuffW(LPWSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = ToUpperWide(text[i]);
  return length;
}

DWORD CharLowerBuffA(LPSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = AsciiLower(text[i]);
  return length;
}

DWORD CharUpperBuffA(LPSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = AsciiUpper(text[i]);
  return length;
}

LPWSTR CharLowerW(LPWSTR text) {
  if (IsSingleChar(text))
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(ToLowerWide(static_cast<WCHAR>(reinterpret_cast<uintptr_t>(text)))));
  CharLowerBuffW(text, static_cast<DWORD>(std::wcslen(text)));
  return text;
}

LPWSTR CharUpperW(LPWSTR text) {
  if (IsSingleChar(text))
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(ToUpperWide(static_cast<WCHAR>(reinterpret_cast<uintptr_t>(text)))));
  CharUpperBuffW(text, static_cast<DWORD>(std::wcslen(text)));
  return text;
}

LPSTR CharLowerA(LPSTR text) {
  if (IsSingleChar(text))
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(AsciiLower(static_cast<char>(reinterpret_cast<uintptr_t>(text))))));
  CharLowerBuffA(text, static_cast<DWORD>(std::strlen(text)));
  return text;
}

LPSTR CharUpperA(LPSTR text) {
  if (IsSingleChar(text))
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(AsciiUpper(static_cast<char>(reinterpret_cast<uintptr_t>(text))))));
  CharUpperBuffA(text, static_cast<DWORD>(std::strlen(text)));
  return text;
}

int lstrlenW(LPCWSTR text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }
int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  int r = std::wcscmp(a ? a : L"", b ? b : L"");
  return (r > 0) - (r < 0);
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  a = a ? a : L"";
  b = b ? b : L"";
  for (;; ++a, ++b) {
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
  for (; i < maxCount - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = L'\0';
  return dst;
}
