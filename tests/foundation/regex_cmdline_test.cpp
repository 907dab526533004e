/*
 * Tests CRegExW and CRegExA, a regex wrapper that reports every match with its groups, and
 * CCmdLineParse, which turns "/key=value" text into a map with lower-cased keys and back. The
 * regex cases pin down what a failed search or a bad pattern leaves in the result and in the error
 * text, that empty matches still let the walk advance, and that each later match sees the text
 * before it. The command-line cases cover parsing rules on keys, values and junk, the ordered,
 * quoted output of toString, and how the constructor joins argv.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "foundation/CmdLineParse.h"
#include "foundation/RegEx.h"

namespace {

using Matches = std::vector<std::vector<std::wstring>>;

// Group 1 is a slash and key of non-blanks; group 2 is a lazily matched quoted value or a possibly
// empty run of non-blanks.
const wchar_t kPairs[] = L"(/\\S+)\\s*=(\".+?\"|\\S*)";
const char kDisposition[] = "Content-Disposition:.+?filename=(\\S+);?";
const char kHeaders[] = "HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=pic.png\r\nX: y\r\n";

TEST(RegEx, FetchAllCollectsEveryMatchWithItsGroups) {
  CRegExW re;
  Matches m;
  ASSERT_TRUE(re.fetchAll(m, kPairs, L"/a=1 /b=\"x y\""));
  ASSERT_EQ(2u, m.size());
  EXPECT_EQ((std::vector<std::wstring>{L"/a=1", L"/a", L"1"}), m[0]);
  EXPECT_EQ((std::vector<std::wstring>{L"/b=\"x y\"", L"/b", L"\"x y\""}), m[1]);

  // A group that takes no part is an empty string; one vector entry per group.
  ASSERT_TRUE(re.fetchAll(m, L"(a)|(b)", L"ab"));
  // Every match has one entry per group, and a group that did not take part is an empty string.
  EXPECT_EQ((Matches{{L"a", L"a", L""}, {L"b", L"", L"b"}}), m);
}

TEST(RegEx, EmptyTextAndBadPatterns) {
  CRegExW re;
  Matches m{{L"kept"}};
  // Empty text or an empty pattern gives false and leaves the old results untouched.
  EXPECT_FALSE(re.fetchAll(m, kPairs, L""));
  EXPECT_EQ((Matches{{L"kept"}}), m);
  EXPECT_FALSE(re.fetchAll(m, L"", L"text"));
  EXPECT_EQ((Matches{{L"kept"}}), m);

  EXPECT_FALSE(re.fetchAll(m, L"(unclosed", L"text"));
  // A pattern that fails to compile clears the results and records an error text that starts with
  // the boost exception name.
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(0, std::wstring(re.GetLastError()).rfind(L"fetch boost::bad_expression ", 0)) << re.GetLastError();

  CRegExA narrow;
  std::vector<std::string> parts{"kept"};
  EXPECT_FALSE(narrow.fetch(parts, "[z-a]", "text"));
  EXPECT_EQ(0, std::wstring(narrow.GetLastError()).rfind(L"fetch boost::bad_expression ", 0));
  EXPECT_TRUE(parts.empty());
}

TEST(RegEx, PatternsThatMatchTheEmptyTextStillEndTheirWalk) {
  CRegExW re;
  Matches m;
  // After an empty match the walk steps one character on: empty at 0, "xx" at 1, then empty at 3
  // and at 4.
  ASSERT_TRUE(re.fetchAll(m, L"x*", L"axxb"));
  std::vector<std::wstring> whole;
  for (const auto& v : m) whole.push_back(v[0]);
  EXPECT_EQ((std::vector<std::wstring>{L"", L"xx", L"", L""}), whole);

  ASSERT_TRUE(re.fetchAll(m, L"(?:)", L"abc"));
  EXPECT_EQ(4u, m.size());  // before each character and at the end
  ASSERT_TRUE(re.fetchAll(m, L"\\b", L"ab cd"));
  EXPECT_EQ(4u, m.size());
}

// Every later search sees the character before its start, so anchors, word
// boundaries and look-behinds match where they would in one pass over the text.
TEST(RegEx, EachMatchIsFoundWhereItStandsInTheWholeText) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* text;
    std::vector<size_t> starts;
    std::vector<std::wstring> whole;
  } cases[] = {
      {L"^", L"abc", {0}, {L""}},
      {L"\\b", L"ab cd", {0, 2, 3, 5}, {L"", L"", L"", L""}},
      {L"\\B", L"ab cd", {1, 4}, {L"", L""}},
      {L"^", L"a\nb", {0, 2}, {L"", L""}},
      {L"\\A|x", L"xx", {0, 0, 1}, {L"", L"x", L"x"}},
      {L"^a", L"aaa", {0}, {L"a"}},
      {L"\\ba", L"aa a", {0, 3}, {L"a", L"a"}},
      {L"(?<=a)b|a", L"abab", {0, 1, 2, 3}, {L"a", L"b", L"a", L"b"}},
      {L"x*", L"axxb", {0, 1, 3, 4}, {L"", L"xx", L"", L""}},
  };
  CRegExW re;
  for (const auto& c : cases) {
    // The rest of the text after each match tells where the match began.
    std::wstring pattern = std::wstring(L"(?:") + c.pattern + L")(?=([\\s\\S]*))";
    Matches m;
    ASSERT_TRUE(re.fetchAll(m, pattern, c.text)) << c.pattern;
    std::vector<size_t> starts;
    std::vector<std::wstring> whole;
    for (const auto& parts : m) {
      starts.push_back(std::wcslen(c.text) - parts.back().size() - parts[0].size());
      whole.push_back(parts[0]);
    }
    EXPECT_EQ(c.starts, starts) << c.pattern << " in " << testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(c.whole, whole) << c.pattern;
  }
}

// Index 1 gives the file name group, 0 the whole match, an index out of range or -2 an empty
// string, and -1 joins all parts with the separator.
TEST(RegEx, FetchGroupTakesOnePartOrJoinsThem) {
  CRegExA re;
  struct Case {
    int index;
    const char* separator;
    const char* expected;
  } cases[] = {
      {1, "", "pic.png"},
      {0, "", "Content-Disposition: attachment; filename=pic.png"},
      {2, "", ""},
      {-2, "", ""},
      {-1, "|", "Content-Disposition: attachment; filename=pic.png|pic.png"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, re.fetchGroup(kDisposition, kHeaders, c.index, c.separator)) << c.index;
  // The group is a greedy run of non-blanks: a semicolon right after the name stays with it.
  EXPECT_EQ("pic.png;", re.fetchGroup(kDisposition, "Content-Disposition: inline; filename=pic.png;", 1, ""));

  std::vector<std::string> parts{"old"};
  // Without a match, fetch reports false and clears the old parts.
  EXPECT_FALSE(re.fetch(parts, kDisposition, "no header here"));
  EXPECT_TRUE(parts.empty());
  EXPECT_EQ("", re.fetchGroup(kDisposition, "", 1, ""));
}

TEST(CmdLineParse, ToStringWritesKeysInOrderQuoted) {
  CCmdLineParse cmd;
  std::wstring out = L"stale";
  // With no parameters the output is emptied, not left as it was.
  cmd.toString(out);
  EXPECT_EQ(L"", out);
  cmd.setParam(L"/verinfo", L"1.2");
  cmd.setParam(L"/appfile", L"/opt/Lumivex/Lumivex");
  cmd.setParam(L"/ppid", L"42");
  cmd.setParam(L"/ppid", L"43");
  cmd.toString(out);
  // Keys come out in sorted order, not in the order they were set, each value in quotes; the
  // second "/ppid" replaced the first.
  EXPECT_EQ(L"/appfile=\"/opt/Lumivex/Lumivex\" /ppid=\"43\" /verinfo=\"1.2\"", out);
}

TEST(CmdLineParse, ParseTable) {
  using Map = std::map<std::wstring, std::wstring>;
  struct Case {
    const wchar_t* text;
    bool ok;
    Map params;
  } cases[] = {
      {L"/A=1 /b=\"x y\" /c=", true, {{L"/a", L"1"}, {L"/b", L"\"x y\""}, {L"/c", L""}}},
      {L"/k=1 /K=2", true, {{L"/k", L"2"}}},
      {L"/a=b=c", true, {{L"/a=b", L"c"}}},
      {L"/a  =1 junk /b= 2", true, {{L"/a", L"1"}, {L"/b", L""}}},
      {L"/Ä=1", true, {{L"/Ä", L"1"}}},  // only A to Z are lower-cased
      {L"a=1 b=2", false, {}},
      {L"", false, {}},
  };
  for (const auto& c : cases) {
    CCmdLineParse cmd;
    // The preset "/old" is gone in every case, so parse clears earlier parameters even when it
    // fails.
    cmd.setParam(L"/old", L"1");
    EXPECT_EQ(c.ok, cmd.parse(c.text)) << c.text;
    EXPECT_EQ(c.params, cmd.params()) << c.text;
    if (!c.ok) {
      EXPECT_EQ(std::wstring(L"Err:无法解析命令行参数\r\n") + c.text, cmd.GetLastError());
    }
  }
  CCmdLineParse cmd;
  ASSERT_TRUE(cmd.parse(L"/A=1 /b=\"x y\" /c="));
  std::wstring out;
  cmd.toString(out);
  // Values that already carry quotes get a second pair of quotes.
  EXPECT_EQ(L"/a=\"1\" /b=\"\"x y\"\" /c=\"\"", out);
}

TEST(CmdLineParse, ConstructorJoinsArgumentsAfterTheProgram) {
  const wchar_t* argv[] = {L"prog", L"/a=1", L"/b=2", L"/c=x y"};
  // The constructor joins argv from index 1 with single spaces and adds no quotes, so "x y" is
  // split on parsing and "/c" gets only "x"; an argc of 1 or 0 gives an empty line.
  CCmdLineParse cmd(4, argv);
  EXPECT_EQ(L"/a=1 /b=2 /c=x y", cmd.line());
  ASSERT_TRUE(cmd.parse());
  EXPECT_EQ(L"x", cmd.params().at(L"/c"));
  EXPECT_EQ(L"", CCmdLineParse(1, argv).line());
  EXPECT_EQ(L"", CCmdLineParse(0, argv).line());
}

}  // namespace
