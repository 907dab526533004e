#include <gtest/gtest.h>

#include "win32/chars.h"

namespace {

TEST(Chars, CaseMappingIsUnicodeWideAndAsciiNarrow) {
  wchar_t w[] = L"Ärger ÉCOLE abc";
  CharLowerW(w);
  EXPECT_STREQ(L"ärger école abc", w);
  CharUpperW(w);
  EXPECT_STREQ(L"ÄRGER ÉCOLE ABC", w);
  // A single character travels in the pointer itself.
  EXPECT_EQ(L'ä', static_cast<wchar_t>(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(L'Ä'))))));

  char n[] = "AbC\xc3\x84";  // the UTF-8 bytes of Ä stay as they are
  CharLowerA(n);
  EXPECT_STREQ("abc\xc3\x84", n);

  EXPECT_EQ(0, lstrcmpiW(L"Straße", L"STRAßE"));
  EXPECT_LT(lstrcmpiW(L"a", L"B"), 0);
  wchar_t dst[4];
  lstrcpynW(dst, L"abcdef", 4);
  EXPECT_STREQ(L"abc", dst);
}

}  // namespace
