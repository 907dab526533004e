/*
 * Tests the order in which MessageBoxW finds its answer. Queued script answers come first and are
 * recorded for TakeMessageBoxCalls. Next comes an installed implementation. Last is the default
 * button, where MB_DEFBUTTON2 on MB_YESNO gives IDNO.
 */
#include <gtest/gtest.h>

#include "win32/msgbox.h"
#include "win32/win32_testing.h"

namespace {

int g_implCalls = 0;
// Counts its calls and answers IDNO, so the test can see it was reached once.
int CountingImpl(HWND, LPCWSTR, LPCWSTR, UINT) { return ++g_implCalls, IDNO; }

TEST(MessageBox, ScriptAnswersThenImplementationThenDefaultButton) {
  SetMessageBoxScript({IDCANCEL, IDOK});
  EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, L"检测到程序不完整", L"提示", MB_OKCANCEL));
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, L"second", L"提示", MB_OK | MB_ICONERROR));
  auto calls = TakeMessageBoxCalls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(L"检测到程序不完整", calls[0].text);
  EXPECT_EQ(L"提示", calls[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), calls[1].type);

  MessageBoxImpl old = SetMessageBoxImpl(CountingImpl);
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, L"x", L"y", MB_YESNO));
  EXPECT_EQ(1, g_implCalls);
  SetMessageBoxImpl(old);

  // With the script spent and the old implementation back, no calls are recorded.
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, L"to stderr", L"提示", MB_OKCANCEL));
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, L"to stderr", L"提示", MB_YESNO | MB_DEFBUTTON2));
  EXPECT_TRUE(TakeMessageBoxCalls().empty());
}

}  // namespace
