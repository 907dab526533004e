/*
 * Checks the formatted text buffers: the last-error and response texts of CUniteBase, the
 * CBufferDynamic type underneath them, and CDebugStr, which sends formatted text to the debug
 * output. A buffer starts at 260 wide characters, grows by repeated doubling until the text and
 * its terminator fit, and keeps its size when cleared or given shorter text. A formatting failure
 * replaces the text with one naming the failing call and the method that made it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DebugStr.h"
#include "foundation/UniteBase.h"
#include "win32/debug.h"
#include "win32/win32_testing.h"

namespace {

// GetLastError returns whatever the virtual getLastError gives, so this subclass's text replaces
// the stored one.
class Overriding : public CUniteBase {
 public:
  const wchar_t* getLastError() override { return L"overridden"; }
};

TEST(UniteBase, BuffersGrowByDoublingAndNeverShrink) {
  CUniteBase u;
  EXPECT_STREQ(L"", u.GetLastError());
  EXPECT_STREQ(L"", u.GetResponse());
  struct Step {
    size_t length;
    int capacity;
  } steps[] = {{259, 260}, {260, 520}, {1040, 2080}, {5, 2080}};
  for (const auto& s : steps) {
    std::wstring text(s.length, L'e');
    // setLastError returns the number of characters it wrote.
    EXPECT_EQ(static_cast<int>(s.length), u.setLastError(L"%s", text.c_str()));
    EXPECT_EQ(text, u.GetLastError());
    EXPECT_EQ(s.capacity, u.GetLastErrorCapacity()) << s.length;
  }
  // Clearing empties the text but keeps the grown capacity; the response buffer, never written, is
  // still at 260.
  u.ClearLastError();
  EXPECT_STREQ(L"", u.GetLastError());
  EXPECT_EQ(2080, u.GetLastErrorCapacity());
  EXPECT_EQ(260, u.GetResponseCapacity());

  u.SetResponse(L"Err:%s,路径非法,%s", L"F", L"/tmp/x");
  EXPECT_STREQ(L"Err:F,路径非法,/tmp/x", u.GetResponse());
}

TEST(UniteBase, FailureTextsNameTheMethod) {
  CUniteBase u;
  // With %S the narrow argument must be converted, and the conversion of these bytes fails.
  const char* bad = "\xff\xfe";  // not text in the ANSI code page
  u.setLastError(L"%S", bad);
  // Each variant, lower and upper case, puts its own method name into the failure text.
  EXPECT_STREQ(L"Err:_vsctprintf,CUniteBase::setLastError", u.GetLastError());
  u.SetLastError(L"%S", bad);
  EXPECT_STREQ(L"Err:_vsctprintf,CUniteBase::SetLastError", u.GetLastError());
  u.SetResponse(L"%S", bad);
  EXPECT_STREQ(L"Err:_vsctprintf,CUniteBase::SetResponse", u.GetResponse());
  u.setResponse(L"%S", bad);
  EXPECT_STREQ(L"Err:_vsctprintf,CUniteBase::setResponse", u.GetResponse());

  Overriding o;
  o.setLastError(L"real");
  EXPECT_STREQ(L"overridden", o.GetLastError());
}

// Unlike the doubling in CUniteBase, Format sizes the buffer to the text plus its terminator. For
// example, 300 characters give 301 and 1234567890 gives 11. The smaller size only changes the
// record, so the pointer stays the same. A failed format returns false and leaves an empty text
// with capacity 1.
TEST(BufferDynamic, FormatReplacesWithExactSizeAndRecordsLength) {
  CBufferDynamic b;
  EXPECT_EQ(260, b.GetCapacity());
  // One slot is held back for the terminator.
  EXPECT_EQ(259, b.GetMaxLength());
  EXPECT_EQ(260 * static_cast<int>(sizeof(wchar_t)), b.GetCapacityBytes());
  std::wstring t300(300, L'q');
  EXPECT_TRUE(b.Format(L"%s", t300.c_str()));
  EXPECT_EQ(301, b.GetCapacity());
  EXPECT_EQ(t300, b.GetBuffer());
  const wchar_t* kept = b.GetBuffer();
  EXPECT_TRUE(b.Format(L"%d", 1234567890));
  EXPECT_EQ(11, b.GetCapacity());
  EXPECT_EQ(kept, b.GetBuffer());
  EXPECT_FALSE(b.Format(L"%S", "\xff"));
  EXPECT_STREQ(L"", b.GetBuffer());
  EXPECT_EQ(1, b.GetCapacity());
}

TEST(BufferDynamic, GrowReserveReset) {
  CBufferDynamic b;
  wcscpy(b.GetBuffer(), L"keep");
  // 259 characters already fit in 260, so Grow changes nothing.
  EXPECT_NE(nullptr, b.Grow(259));
  EXPECT_EQ(260, b.GetCapacity());
  // 600 characters plus the terminator exceed 520, so the size doubles twice, 260 to 520 to 1040,
  // and the old text is copied over.
  EXPECT_NE(nullptr, b.Grow(600));
  EXPECT_EQ(1040, b.GetCapacity());
  EXPECT_STREQ(L"keep", b.GetBuffer());
  EXPECT_EQ(1040, b.Reserve(10));  // smaller: only the record changes
  EXPECT_EQ(10, b.GetCapacity());
  EXPECT_STREQ(L"keep", b.GetBuffer());
  // Reserve returns the previous capacity; going past the recorded 10 gives an emptied text.
  EXPECT_EQ(10, b.Reserve(50));
  EXPECT_STREQ(L"", b.GetBuffer());
  EXPECT_NE(nullptr, b.Reset(0));  // always room for the terminator
  EXPECT_EQ(1, b.GetCapacity());
  EXPECT_STREQ(L"", b.GetBuffer());
  // An impossible size keeps the old buffer and says so.
  wcscpy(b.Reset(8), L"old");
  // INT32_MAX - 1 cannot be allocated, so Grow returns null and leaves both the text and the
  // capacity as they were.
  EXPECT_EQ(nullptr, b.Grow(INT32_MAX - 1));
  EXPECT_STREQ(L"old", b.GetBuffer());
  EXPECT_EQ(8, b.GetCapacity());
}

// PrintLine sends the text and the line end as two separate outputs. Print sends a text longer
// than the 260-character default in one piece. A failed format still sends an empty text and then
// its line end, which makes five captures in all.
TEST(DebugStr, PrintLineSendsTextThenLineEnd) {
  std::vector<std::wstring> seen;
  SetDebugOutputCapture([&](const std::wstring& s) { seen.push_back(s); });
  CDebugStr dbg;
  dbg.PrintLine(L"Type:%d,%s", 3, L"abc");
  CDebugStr::Print(L"%s", std::wstring(400, L'w').c_str());
  CDebugStr::PrintLine(L"%S", "\xff");
  // The capture is removed before the checks, so a failed assert cannot leave it installed.
  SetDebugOutputCapture(nullptr);
  ASSERT_EQ(5u, seen.size());
  EXPECT_EQ(L"Type:3,abc", seen[0]);
  EXPECT_EQ(L"\r\n", seen[1]);
  EXPECT_EQ(400u, seen[2].size());
  EXPECT_EQ(L"", seen[3]);
  EXPECT_EQ(L"\r\n", seen[4]);
}

}  // namespace
