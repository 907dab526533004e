/*
 * Checks that a hook set with SetDebugOutputCapture gets each OutputDebugString piece whole, with
 * narrow bytes read as UTF-8, and that text goes to stderr once the hook is cleared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "win32/debug.h"
#include "win32/win32_testing.h"

namespace {

TEST(DebugOutput, CaptureReceivesEachPieceAsPassed) {
  std::vector<std::wstring> seen;
  SetDebugOutputCapture([&](const std::wstring& s) { seen.push_back(s); });
  OutputDebugStringW(L"Type:3,abc");
  OutputDebugStringW(L"\r\n");
  OutputDebugStringA("narrow \xe6\x96\x87");
  // A null string adds no entry, so only three pieces are expected.
  OutputDebugStringW(nullptr);
  SetDebugOutputCapture(nullptr);
  EXPECT_EQ((std::vector<std::wstring>{L"Type:3,abc", L"\r\n", L"narrow 文"}), seen);
  testing::internal::CaptureStderr();
  OutputDebugStringW(L"to stderr 图");
  EXPECT_EQ("to stderr \xe5\x9b\xbe", testing::internal::GetCapturedStderr());
}

}  // namespace
