/*
 * Checks the Windows-style code page functions: UTF-8 round trips, counting the terminator when
 * the length is -1, and refusing bad input with an error code under the strict flags while
 * substituting U+FFFD without them. It also covers code page 936 with its default character and
 * the `used` flag, too-small buffers and bad arguments, and an ANSI code page that follows the
 * process locale. ToWide and ToNarrow follow the usual two-call pattern: the first call only
 * counts, the second fills a string of exactly that size. Both return a marker text on failure, so
 * a failed conversion shows up in the comparison instead of crashing it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/test_support.h"
#include "win32/codepage.h"
#include "win32/errors.h"
#include "win32/format.h"

namespace {

// The usual Windows calling pattern: count, allocate, convert.
std::wstring ToWide(UINT cp, const std::string& s, DWORD flags = 0) {
  // A null buffer with size 0 only asks for the length. A result of 0 means failure, but an empty
  // input also gives 0, so empty text comes back as "<fail>".
  int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n == 0) return L"<fail>";
  std::wstring out(static_cast<size_t>(n), L'\0');
  // The filling call must produce exactly the count from the first call.
  EXPECT_EQ(n, MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), out.data(), n));
  return out;
}

std::string ToNarrow(UINT cp, const std::wstring& s, DWORD flags = 0, BOOL* used = nullptr,
                     const char* def = nullptr) {
  // `def` and `used` go to both calls, so `used` is left as the filling call set it.
  int n = WideCharToMultiByte(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0, def, used);
  if (n == 0) return "<fail>";
  std::string out(static_cast<size_t>(n), '\0');
  EXPECT_EQ(n, WideCharToMultiByte(cp, flags, s.data(), static_cast<int>(s.size()), out.data(), n, def, used));
  return out;
}

TEST(CodePage, Utf8RoundTrips) {
  // The last text holds an embedded NUL. Its explicit length of 3 makes the NUL convert as an
  // ordinary character instead of ending the text.
  const std::wstring texts[] = {L"", L"plain", L"图片放大", L"emoji \U0001F600 end", std::wstring(L"a\0b", 3)};
  for (const auto& t : texts) {
    // Empty text is skipped because the helpers turn its 0-length result into "<fail>".
    if (t.empty()) continue;
    std::string u = ToNarrow(CP_UTF8, t);
    EXPECT_EQ(t, ToWide(CP_UTF8, u));
  }
  EXPECT_EQ("\xe5\x9b\xbe", ToNarrow(CP_UTF8, L"图"));
}

TEST(CodePage, TerminatorIncludedWithMinusOne) {
  // With -1 the terminator is converted and counted: "ab" gives 3 units.
  EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0));
  wchar_t buf[3] = {L'x', L'x', L'x'};
  EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "ab", -1, buf, 3));
  EXPECT_STREQ(L"ab", buf);
  // é takes two UTF-8 bytes, plus one for 'a' and one for the terminator: 4.
  EXPECT_EQ(4, WideCharToMultiByte(CP_UTF8, 0, L"\u00e9a", -1, nullptr, 0, nullptr, nullptr));
}

TEST(CodePage, InvalidUtf8) {
  const std::string bad[] = {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xe4\xbd", "\xf4\x90\x80\x80"};
  for (const auto& b : bad) {
    SetLastError(0);
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, b.data(), (int)b.size(), nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
    // Without the flag each bad byte becomes U+FFFD.
    std::wstring w = ToWide(CP_UTF8, "a" + b);
    EXPECT_EQ(L'a', w[0]);
    EXPECT_EQ(1 + b.size(), w.size());
    EXPECT_EQ(L'\uFFFD', w[1]);
  }
}

TEST(CodePage, LoneSurrogateOnEncode) {
  std::wstring lone(1, static_cast<wchar_t>(0xD800));
  SetLastError(0);
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 1, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
  // Without WC_ERR_INVALID_CHARS the lone surrogate is encoded as U+FFFD instead of failing.
  EXPECT_EQ("\xef\xbf\xbd", ToNarrow(CP_UTF8, lone));
  // A UTF-16 pair is one character.
  std::wstring pair = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  EXPECT_EQ("\xf0\x9f\x98\x80", ToNarrow(CP_UTF8, pair));
}

TEST(CodePage, Gbk936) {
  EXPECT_EQ("\xcd\xbc\xc6\xac", ToNarrow(936, L"图片"));
  EXPECT_EQ(L"图片ab", ToWide(936, "\xcd\xbc\xc6\xac" "ab"));
  BOOL used = FALSE;
  // A character with no 936 form becomes the default '?' and sets `used`.
  EXPECT_EQ("a?b", ToNarrow(936, L"a\U0001F600b", 0, &used));
  EXPECT_TRUE(used);
  used = FALSE;
  // A caller-given default ("#") replaces the unmappable character instead of '?'.
  EXPECT_EQ("a#", ToNarrow(936, L"a\u0E01", 0, &used, "#"));
  EXPECT_TRUE(used);
  // A cut-off double-byte character.
  SetLastError(0);
  // Under MB_ERR_INVALID_CHARS a lead byte with nothing after it is refused.
  EXPECT_EQ(0, MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, "a\xcd", 2, nullptr, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
}

TEST(CodePage, BufferTooSmallAndBadArguments) {
  wchar_t w[2];
  SetLastError(0);
  // "abc" needs 3 units but only 2 fit, so the call fails instead of writing part of the text.
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, "abc", 3, w, 2));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  char c[2];
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, L"\u00e9", 1, c, 1, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());

  SetLastError(0);
  // A source length of 0 is an invalid parameter, not an empty conversion.
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, "abc", 0, w, 2));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, w, 2));
  // A code page the library does not know (12345) fails; only the 0 result is checked.
  EXPECT_EQ(0, MultiByteToWideChar(12345, 0, "abc", 3, w, 2));
  BOOL used;
  // For CP_UTF8 a non-null `used` pointer is refused as an invalid parameter, as on Windows.
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, L"a", 1, c, 2, nullptr, &used));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST(CodePage, AnsiIsUtf8UnderCLocale) {
  EXPECT_EQ(static_cast<UINT>(CP_UTF8), GetACP());
  EXPECT_EQ("\xe5\x9b\xbe", ToNarrow(CP_ACP, L"图"));
  BOOL used = TRUE;
  // `used` starts TRUE, so the FALSE afterwards shows the call reset it for text that needed no
  // default.
  EXPECT_EQ("x", ToNarrow(CP_OEMCP, L"x", 0, &used));
  EXPECT_FALSE(used);
}

TEST(CodePage, AnsiFollowsAGbkProcessLocale) {
  ScopedLocale gbk(LC_CTYPE, "zh_CN", "GBK");
  // Skips instead of failing when the system cannot provide the GBK locale.
  if (!gbk.ok()) GTEST_SKIP() << "no GBK locale (needs localedef and the locale sources)";
  EXPECT_EQ(936u, GetACP());
  EXPECT_EQ("\xcd\xbc", ToNarrow(CP_ACP, L"图"));
  EXPECT_EQ(L"图", ToWide(CP_OEMCP, "\xcd\xbc"));
  EXPECT_EQ("a?b", ToNarrow(CP_ACP, L"a\U0001F600b"));
  // A narrow argument of a wide format is ANSI text too.
  EXPECT_EQ(L"图", WideFormat(L"%S", "\xcd\xbc"));
}

}  // namespace
