/*
 * Checks the SOUI string classes on the behaviour the program relies on. Copies share one buffer
 * until one is written. Copies may be made at the same time on several threads. Substrings and
 * searches give fixed results for out-of-range arguments. It also covers editing, trimming, case
 * mapping, Windows-style formatting, construction and operators. Every test works only on its own
 * local strings.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "soui/SString.h"

using SOUI::SStringA;
using SOUI::SStringW;

namespace {

TEST(SString, CopiesShareUntilOneChanges) {
  SStringW a = L"picture";
  SStringW b = a;
  // Equal pointers show that the copy shares the buffer instead of duplicating it.
  EXPECT_EQ(a.c_str(), b.c_str());  // one buffer
  b += L".png";
  // Writing to b gives it a buffer of its own, leaving a untouched.
  EXPECT_NE(a.c_str(), b.c_str());
  EXPECT_EQ(L"picture", a);
  EXPECT_EQ(L"picture.png", b);

  SStringW c = a;
  // GetBuffer on a shared string must detach first. ReleaseBuffer then measures up to the
  // terminator: "changed" gives 7.
  wchar_t* buf = c.GetBuffer(20);
  wcscpy(buf, L"changed");
  c.ReleaseBuffer();
  EXPECT_EQ(L"picture", a);
  EXPECT_EQ(L"changed", c);
  EXPECT_EQ(7, c.GetLength());

  SStringW d = a;
  d.MakeUpper();
  d.SetAt(0, L'p');
  EXPECT_EQ(L"pICTURE", d);
  EXPECT_EQ(L"picture", a);
}

TEST(SString, CopiesAcrossThreadsStayIntact) {
  SStringW shared = L"shared text";
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([shared] {
      for (int k = 0; k < 2000; ++k) {
        SStringW mine = shared;
        mine += L"!";
        // "shared text" has 11 characters; with "!" appended it has 12.
        ASSERT_EQ(12, mine.GetLength());
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(L"shared text", shared);
}

TEST(SString, PiecesAndSearch) {
  SStringW s = L"/out/photo.big.png";
  // The last '/' is at 4, so Left(5) gives "/out/". The last '.' is at 14, so Mid(15) gives "png".
  EXPECT_EQ(L"/out/", s.Left(s.ReverseFind(L'/') + 1));
  EXPECT_EQ(L"png", s.Mid(s.ReverseFind(L'.') + 1));
  EXPECT_EQ(L"photo", s.Mid(5, 5));
  EXPECT_EQ(L".png", s.Right(4));
  // Out-of-range arguments clamp instead of failing: Mid past the end gives empty, Right longer
  // than the string gives all of it, and Left(-1) gives empty.
  EXPECT_EQ(L"", s.Mid(100));
  EXPECT_EQ(s, s.Right(100));
  EXPECT_EQ(L"", s.Left(-1));
  EXPECT_EQ(5, s.Find(L"photo"));
  // Starting at 6 skips the only match, at 5.
  EXPECT_EQ(-1, s.Find(L"photo", 6));
  // "/out/photo" fills indices 0 to 9, so the first '.' is at 10.
  EXPECT_EQ(10, s.Find(L'.'));
  EXPECT_EQ(-1, s.ReverseFind(L'?'));
  EXPECT_EQ(0, s.FindOneOf(L"/."));
  EXPECT_EQ(L"abc", SStringW(L"abc123").SpanIncluding(L"abc"));
  EXPECT_EQ(L"abc", SStringW(L"abc123").SpanExcluding(L"0123456789"));
}

TEST(SString, EditingOperations) {
  SStringW s = L"a  b  c";
  // Matches are counted left to right without overlap: two double spaces give 2.
  EXPECT_EQ(2, s.Replace(L"  ", L" "));
  EXPECT_EQ(L"a b c", s);
  EXPECT_EQ(2, s.Replace(L' ', L'_'));
  EXPECT_EQ(L"a_b_c", s);
  // An empty search text replaces nothing and returns 0.
  EXPECT_EQ(0, s.Replace(L"", L"x"));
  s.Insert(1, L"XY");
  EXPECT_EQ(L"aXY_b_c", s);
  s.Delete(1, 2);
  EXPECT_EQ(L"a_b_c", s);
  EXPECT_EQ(2, s.Remove(L'_'));
  EXPECT_EQ(L"abc", s);
  // A start past the end leaves the string unchanged.
  s.Delete(10, 2);
  EXPECT_EQ(L"abc", s);

  SStringW t = L" \t text \r\n";
  // Trimming works on a copy each time, so t keeps its spaces for the next line.
  EXPECT_EQ(L"text", SStringW(t).Trim());
  EXPECT_EQ(L"text \r\n", SStringW(t).TrimLeft());
  EXPECT_EQ(L" \t text", SStringW(t).TrimRight());
  EXPECT_EQ(L"text", SStringW(L"xxtextxx").Trim(L'x'));
  // The argument is a set of characters, not a sequence.
  EXPECT_EQ(L"text", SStringW(L"-+text+-").Trim(L"+-"));

  // Case mapping and case-insensitive comparison are expected to go beyond ASCII.
  EXPECT_EQ(L"ärger", SStringW(L"ÄRGER").MakeLower());
  EXPECT_EQ(0, SStringW(L"Straße").CompareNoCase(L"STRAßE"));
  EXPECT_NE(0, SStringW(L"abc").CompareNoCase(L"abd"));

  // Appending a string to itself and assigning from its own buffer.
  SStringW self = L"ab";
  // Appending a string to itself must read the source before its buffer grows.
  self += self;
  EXPECT_EQ(L"abab", self);
  // The source points into the target's own buffer.
  self = self.c_str() + 2;
  EXPECT_EQ(L"ab", self);
}

TEST(SString, FormatUsesWindowsConvention) {
  SStringW s;
  // By the Windows convention, %s in a wide format takes a wide string and %S a narrow one; 12.345
  // rounds to 12.35.
  EXPECT_TRUE(s.Format(L"%s: %d of %S, %.2f%%", L"图片", 3, "all", 12.345));
  EXPECT_EQ(L"图片: 3 of all, 12.35%", s);
  EXPECT_TRUE(s.AppendFormat(L"(%d)", 0));
  EXPECT_EQ(L"图片: 3 of all, 12.35%(0)", s);
  SStringW big;
  big.Format(L"%s", std::wstring(3000, L'z').c_str());
  EXPECT_EQ(3000, big.GetLength());

  SStringA a;
  EXPECT_TRUE(a.Format("%s=%d", "key", 7));
  EXPECT_EQ("key=7", a);
  EXPECT_EQ("KEY=7", SStringA(a).MakeUpper());
}

TEST(SString, ConstructionComparisonAndOperators) {
  EXPECT_TRUE(SStringW().IsEmpty());
  EXPECT_TRUE(SStringW(static_cast<const wchar_t*>(nullptr)).IsEmpty());
  EXPECT_EQ(L"ab", SStringW(L"abc", 2));
  EXPECT_EQ(L"---", SStringW(L'-', 3));
  // An explicit length keeps the embedded zero, so the string differs from "a".
  SStringW z(L"a\0b", 3);
  EXPECT_EQ(3, z.GetLength());
  EXPECT_NE(z, SStringW(L"a"));

  SStringW x = L"x";
  EXPECT_EQ(L"x.y", x + L"." + SStringW(L"y"));
  EXPECT_EQ(L"<x", L"<" + x);
  EXPECT_EQ(L"x!", x + L'!');
  EXPECT_TRUE(L"x" == x);
  EXPECT_TRUE(x != L"y");

  // The map relies on operator< for ordering.
  std::map<SStringW, int> m{{L"b", 2}, {L"a", 1}};
  EXPECT_EQ(L"a", m.begin()->first);

  SStringW moved = std::move(x);
  EXPECT_EQ(L"x", moved);
  EXPECT_TRUE(x.IsEmpty());
  moved.Empty();
  EXPECT_EQ(0, moved.GetLength());
  // After Empty, c_str still gives a valid empty string.
  EXPECT_STREQ(L"", moved.c_str());
}

}  // namespace
