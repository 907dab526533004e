#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <cwchar>

#include "../support/test_support.h"
#include "win32/format.h"

namespace {

// Each row holds the format for the failure message next to the already computed result, because
// the variadic arguments differ per row.
struct FormatCase {
  const wchar_t* format;
  std::wstring expected;
  std::wstring actual;
};

TEST(WideFormat, WindowsConventionTable) {
  const char* narrow = "abc";
  const FormatCase cases[] = {
      {L"%s", L"wide", WideFormat(L"%s", L"wide")},
      {L"%ls", L"wide", WideFormat(L"%ls", L"wide")},
      {L"%ws", L"wide", WideFormat(L"%ws", L"wide")},
      {L"%S", L"abc", WideFormat(L"%S", narrow)},
      {L"%hs", L"abc", WideFormat(L"%hs", narrow)},
      {L"%c%C%hc%lc", L"xyzw", WideFormat(L"%c%C%hc%lc", L'x', 'y', 'z', L'w')},
      {L"%-6s|", L"ab    |", WideFormat(L"%-6s|", L"ab")},
      {L"%.2s", L"ab", WideFormat(L"%.2s", L"abcdef")},
      {L"%*d", L"   42", WideFormat(L"%*d", 5, 42)},
      {L"%I64d", L"-9000000000", WideFormat(L"%I64d", -9000000000LL)},
      {L"%I64u", L"18000000000", WideFormat(L"%I64u", 18000000000ULL)},
      {L"%I32d", L"-7", WideFormat(L"%I32d", -7)},
      {L"%Iu", L"12", WideFormat(L"%Iu", static_cast<size_t>(12))},
      {L"%lld", L"123456789012", WideFormat(L"%lld", 123456789012LL)},
      {L"%lu", L"4000000000", WideFormat(L"%lu", 4000000000UL)},
      {L"%.2f", L"3.14", WideFormat(L"%.2f", 3.14159)},
      {L"%f", L"0.500000", WideFormat(L"%f", 0.5)},
      {L"%08.3f", L"0001.250", WideFormat(L"%08.3f", 1.25)},
      {L"%x/%X/%#x", L"ff/FF/0xff", WideFormat(L"%x/%X/%#x", 255, 255, 255)},
      {L"100%%", L"100%", WideFormat(L"100%%")},
      {L"Err:%s,路径非法,%s", L"Err:F,路径非法,/tmp/图", WideFormat(L"Err:%s,路径非法,%s", L"F", L"/tmp/图")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual) << c.format;
}

TEST(WideFormat, NarrowArgumentInUtf8EvenUnderCLocale) {
  // The ANSI code page under the C locale is UTF-8.
  EXPECT_EQ(L"文件", WideFormat(L"%S", "\xe6\x96\x87\xe4\xbb\xb6"));
}

TEST(WideFormat, DecimalPointIgnoresProcessLocale) {
  ScopedLocale comma(LC_NUMERIC, "de_DE", "UTF-8");
  if (!comma.ok()) GTEST_SKIP() << "no locale with a comma decimal point (needs the locales package)";
  // The snprintf probe proves the comma locale really took hold, so the WideFormat lines that
  // follow show the locale is ignored.
  char probe[16];
  std::snprintf(probe, sizeof(probe), "%.1f", 2.5);
  EXPECT_STREQ("2,5", probe);  // the C library itself now writes a comma
  EXPECT_EQ(L"2.50", WideFormat(L"%.2f", 2.5));
  // A seven-digit integer part also shows that no thousands separator is added.
  EXPECT_EQ(L"1234567.5", WideFormat(L"%.1f", 1234567.5));
}

TEST(WideFormat, LongTextGrowsPastTheFastBuffer) {
  std::wstring big(5000, L'q');
  std::wstring out = WideFormat(L"<%s>%d", big.c_str(), 7);
  EXPECT_EQ(L"<" + big + L">7", out);
  // 5000 characters plus '<', '>' and '7' make 5003. _scwprintf reports that count without writing
  // anything.
  EXPECT_EQ(5003, _scwprintf(L"<%s>%d", big.c_str(), 7));
}

TEST(WideFormat, BadNarrowArgumentFailsCleanly) {
  // The bytes FF FE are not UTF-8, so the whole result is empty rather than partial.
  EXPECT_TRUE(WideFormat(L"%S", "\xff\xfe").empty());
}

TEST(BoundedFormat, FitTruncateAndOverflow) {
  wchar_t buf[8];
  // buf holds 8 wide characters, and this overload takes the size from the array type.
  EXPECT_EQ(5, swprintf_s(buf, L"%s", L"hello"));
  EXPECT_STREQ(L"hello", buf);

  // Exactly the capacity without terminator: does not fit.
  EXPECT_EQ(-1, swprintf_s(buf, L"%s", L"12345678"));
  // On overflow the buffer is left as an empty string, not as a partial write.
  EXPECT_STREQ(L"", buf);

  // Seven digits plus the terminator fill the eight slots exactly.
  EXPECT_EQ(7, swprintf_s(buf, 8, L"%d", 1234567));

  // _TRUNCATE keeps what fits, here 7 characters plus the terminator, and returns -1 to signal the
  // cut.
  EXPECT_EQ(-1, _snwprintf_s(buf, 8, _TRUNCATE, L"%s", L"truncated text"));
  EXPECT_STREQ(L"truncat", buf);

  // A count of 3 stops after three characters. The result is still -1 because text was dropped.
  EXPECT_EQ(-1, _snwprintf_s(buf, 8, 3, L"%s", L"abcdef"));
  EXPECT_STREQ(L"abc", buf);

  // A null buffer with a nonzero size is refused with -1.
  EXPECT_EQ(-1, _snwprintf_s(nullptr, 8, 3, L"%s", L"abcdef"));
}

}  // namespace
