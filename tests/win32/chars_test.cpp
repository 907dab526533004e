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

// Version texts are compared this way: code units, not numbers, not the locale.
TEST(Chars, StrCmpWOrdersByUtf16CodeUnits) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int order;
  } cases[] = {
      {L"426", L"426", 0},  {L"425", L"426", -1}, {L"427", L"426", 1},   {L"", L"426", -1},
      {nullptr, L"", 0},    {L"4260", L"426", 1}, {L"a", L"B", 1},
      // U+1F600 is D83D DE00 in UTF-16: below U+FFFD, though above it as a code point.
      {L"\U0001F600", L"\uFFFD", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(StrCmpW(c.a, c.b), c.order) << (c.a ? c.a : L"(null)");
}

