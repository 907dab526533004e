#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "../support/test_support.h"
#include "foundation/TextConvert.h"
#include "foundation/TextUtil.h"
#include "foundation/UrlUtil.h"

namespace {

TEST(UrlUtil, EncodeTable) {
  struct Case {
    std::string in;
    bool keepReserved;
    std::string out;
  } cases[] = {
      {"a b/c?d=e&f", false, "a+b%2Fc%3Fd%3De%26f"},
      {"a b/c?d=e&f", true, "a+b/c?d=e&f"},
      {"100%", true, "100%25"},
      {"%4g", true, "%254g"},
      {"%4G%41", true, "%254G%41"},
      {"%41", false, "%2541"},
      {"*-._~", false, "*-._%7E"},
      {"\xe4\xb8\xad", true, "%E4%B8%AD"},
      {std::string("a\0b", 3), false, "a%00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, UrlEncode(c.in, c.keepReserved)) << c.in;
}

TEST(UrlUtil, DecodeAndNormaliseTable) {
  EXPECT_EQ("%41 %2F", UrlDecode("%41%20%2F"));
  EXPECT_EQ("a b", UrlDecode("a+b"));
  EXPECT_EQ("\xe4\xb8\xad", UrlDecode("%E4%B8%AD"));  // the ANSI code page is UTF-8 here
  EXPECT_EQ("%zz%4", UrlDecode("%zz%4"));
  // A zero byte would cut the text wherever it passes as a C string.
  EXPECT_EQ("http://h/p?x=%00&y=2", UrlDecode("http://h/p?x=%00&y=2"));
  EXPECT_EQ("http://h/p?x=%00&y=2", UrlNormalize("http://h/p?x=%00&y=2"));
  EXPECT_EQ("a%00%E4%B8%AD", UrlNormalize("a%00\xe4\xb8\xad"));
  EXPECT_EQ("a+b", UrlNormalize("a%20b"));
  EXPECT_EQ("a+b", UrlNormalize("a+b"));
  EXPECT_EQ("path/a+b.png?x=%41", UrlNormalize("path/a b.png?x=%41"));
  EXPECT_EQ("http://h/%E4%B8%AD?q=%E4%B8%AD", UrlNormalize("http://h/\xe4\xb8\xad?q=%E4%B8%AD"));
}

TEST(UrlUtil, IsUtf8Table) {
  struct Case {
    std::string text;
    bool utf8;
  } cases[] = {{"", false}, {"abc", false}, {"\xc3\xa9", true}, {"\x80", false}, {"ab\xc3", false},
               {"\xe4\xb8\xad!", true}, {"\xc3\x41", false}};
  for (const auto& c : cases) EXPECT_EQ(c.utf8, IsUtf8(c.text)) << c.text;
}

TEST(UrlUtil, QueryStrings) {
  EXPECT_EQ("a=1&b=2", BuildQueryString({{"b", "2"}, {"a", "1"}}, false));
  EXPECT_EQ("a=x+y", BuildQueryString({{"a", "x y"}}, true));
  EXPECT_EQ("a=x y", BuildQueryString({{"a", "x y"}}, false));
  EXPECT_EQ("", BuildQueryString({}, true));
  EXPECT_EQ("http://h/p?k=v", BuildUrlWithQuery("http://h/p", {{"k", "v"}}, true));
}

TEST(TextUtil, TrimSplitReplaceCase) {
  EXPECT_EQ(L" x", TrimBlank(L" \t x"));  // each pass removes only its own character
  EXPECT_EQ(L"", TrimBlank(L"\r\n"));
  EXPECT_EQ(L"", TrimBlank(L""));
  EXPECT_EQ(L"text", TrimChars(L"--text--", L"-"));
  EXPECT_EQ(L"", TrimChars(L"----", L"-"));
  EXPECT_EQ(L"abc", TrimChars(L"abc", L""));
  EXPECT_EQ("x", TrimBlank(std::string(" x ")));

  std::vector<std::wstring> parts;
  SplitString(parts, L"a,,b,", L",", false);
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"", L"b"}), parts);
  parts.clear();
  SplitString(parts, L"", L",", true);
  EXPECT_TRUE(parts.empty());
  SplitString(parts, L" home / user / 图片 ", L"/", true);
  EXPECT_EQ((std::vector<std::wstring>{L"home", L"user", L"图片"}), parts);
  parts.clear();
  SplitString(parts, L"a::b", L"::", false);
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), parts);

  EXPECT_EQ(L"xbcabc", ReplaceFirst(L"abcabc", L"a", L"x"));
  EXPECT_EQ(L"abc", ReplaceFirst(L"abc", L"", L"x"));
  std::wstring t = L"aaa";
  EXPECT_EQ(L"aaaaaa", ReplaceAll(t, L"a", L"aa"));  // replaced text is not searched again
  t = L"a    b";
  EXPECT_EQ(L"a  b", ReplaceAll(t, L"  ", L" "));
  t = L"a    b";
  EXPECT_EQ(L"a b", ReplaceAllRescan(t, L"  ", L" "));
  t = L"ab";
  EXPECT_EQ(L"ab", ReplaceAllRescan(t, L"a", L"aa"));  // would never end: unchanged
  t = L"aab";
  EXPECT_EQ(L"abbaa", ReplaceAllRescan(t, L"ab", L"bbaa"));  // each rescan would form another
  t = L"aab";
  EXPECT_EQ(L"aba", ReplaceAllRescan(t, L"ab", L"ba"));
  t = L"x/////y//";
  EXPECT_EQ(L"x/y/", ReplaceAllRescan(t, L"//", L"/"));

  EXPECT_EQ(L"àbc", ChangeCase(L"ÀBC", true));
  EXPECT_EQ("ABC", ChangeCase(std::string("abc"), false));
}

TEST(TextConvert, BothFormsAndFailures) {
  EXPECT_EQ(L"图片", Utf82Unicode("\xe5\x9b\xbe\xe7\x89\x87"));
  EXPECT_EQ("\xe5\x9b\xbe", Unicode2Utf8(L"图"));
  EXPECT_EQ(L"ab", Utf82Unicode(std::string("ab\0cd", 5)));  // up to the first zero
  std::wstring kept = L"kept";
  EXPECT_TRUE(Utf82Unicode("", kept));
  EXPECT_EQ(L"", kept);
  EXPECT_EQ("\xe5\x9b\xbe", WideByte2Acsi(L"图"));
  EXPECT_EQ("\xe5\x9b\xbe", Acsi2Utf8("\xe5\x9b\xbe"));
  EXPECT_EQ(L"bad path", Exception2Unicode(std::runtime_error("bad path")));
  // A lone surrogate cannot be UTF-8: replaced, not failed (no strict flag).
  EXPECT_EQ("\xef\xbf\xbd", Unicode2Utf8(std::wstring(1, static_cast<wchar_t>(0xDC00))));
}

// Under a GBK locale "ANSI" is GBK: decoded UTF-8 escapes reach it, and a
// character it cannot hold comes back from normalising as the default
// character.
TEST(UrlUtil, DecodeAndNormaliseThroughAGbkAnsiCodePage) {
  ScopedLocale gbk(LC_CTYPE, "zh_CN", "GBK");
  if (!gbk.ok()) GTEST_SKIP() << "no GBK locale (needs localedef and the locale sources)";
  EXPECT_EQ("\xd6\xd0", UrlDecode("%E4%B8%AD"));
  EXPECT_EQ("%E4%B8%AD?", UrlNormalize("%E4%B8%AD%F0%9F%98%80"));  // ? is kept as reserved
  EXPECT_EQ("%E4%B8%AD", UrlNormalize("\xd6\xd0"));  // ANSI text ends as UTF-8
  EXPECT_EQ("\xe4\xb8\xad", Acsi2Utf8("\xd6\xd0"));
  EXPECT_EQ("\xd6\xd0", Utf82Acsi("\xe4\xb8\xad"));
  EXPECT_EQ(L"bad 中", Exception2Unicode(std::runtime_error("bad \xd6\xd0")));
}

}  // namespace
