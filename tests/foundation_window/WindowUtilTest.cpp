// Window utilities on headless windows: finding and raising, window texts,
// moving a rectangle inside another, and measuring text as a window draws it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/soui_test_app.h"
#include "foundation/WindowUtil.h"
#include "soui/SApp.h"
#include "soui/SHostWnd.h"
#include "win32/drivers.h"
#include "win32/windowing.h"

using namespace SOUI;

namespace {

// Starts the headless driver once for the suite and clears it at the end. Each test builds an app
// whose in-memory layout "LAYOUT:wnd" defines a 300x200 host titled "utility window". The host
// holds two text controls, "big" with a size-24 font and "plain" with the default.
class WindowUtilTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Win32StartHeadlessDriver(); }
  static void TearDownTestSuite() { Win32UseDriver(nullptr); }
  void SetUp() override {
    app = std::make_unique<TestSouiApp>();
    app->Mem()->Put(L"LAYOUT", L"wnd",
                  "<SOUI title=\"utility window\" width=\"300\" height=\"200\"><root>"
                  "<text name=\"big\" font=\"size:24\"/><text name=\"plain\"/></root></SOUI>");
    host = new SHostWnd(L"LAYOUT:wnd");
    // A null handle from Create means the layout could not be built; later tests rely on
    // host->m_hWnd.
    ASSERT_NE(host->Create(), nullptr);
  }
  void TearDown() override {
    // The host is deleted while the app it was created under still exists, and the app is reset
    // only after it.
    delete host;
    app.reset();
  }
  // A line measured straight through a render target with the window's font.
  SIZE Line(SWindow* w, const std::wstring& text) {
    IRenderTarget* rt = nullptr;
    (*app)->GetRenderFactory()->CreateRenderTarget(&rt, 1, 1);
    IFont* font = w->GetFont();
    // The window's font is AddRef'd so that the single Release below balances both branches.
    if (font) font->AddRef();
    else font = (*app)->CreateFontFromText(L"");
    // SelectFont hands back the previously selected font, which this code must release.
    if (IFont* old = rt->SelectFont(font)) old->Release();
    font->Release();
    SIZE sz = rt->MeasureText(text.c_str(), static_cast<int>(text.size()));
    rt->Release();
    return sz;
  }

  std::unique_ptr<TestSouiApp> app;
  SHostWnd* host = nullptr;
};

TEST_F(WindowUtilTest, MeasuresInTheWindowsFont) {
  SWindow* big = host->FindChildByName(L"big");
  SWindow* plain = host->FindChildByName(L"plain");
  const SIZE bigSize = MeasureMultiLineText(L"Measure me", false, big);
  const SIZE plainSize = MeasureMultiLineText(L"Measure me", false, plain);
  // The size-24 font must give both a wider and a taller extent than the default font.
  EXPECT_GT(bigSize.cx, plainSize.cx);
  EXPECT_GT(bigSize.cy, plainSize.cy);
  // The same extent the window gives itself for the text it shows.
  big->SetWindowText(L"Measure me");
  const SIZE own = big->GetDesiredSize(-1, -1);
  // MeasureMultiLineText must agree exactly with the size the control asks for when it shows the
  // same text.
  EXPECT_EQ(own.cx, bigSize.cx);
  EXPECT_EQ(own.cy, bigSize.cy);
  // Empty text has no width, and with no window the height is 0.
  EXPECT_EQ(MeasureMultiLineText(L"", false, big).cx, 0);
  EXPECT_EQ(MeasureMultiLineText(L"x", true, nullptr).cy, 0);
}

// With splitting, the width is that of the widest line and the height is the sum of the line
// heights. Without splitting, the whole text, line feed included, is measured as one line, so it
// is one line high but wider than the longer line alone.
TEST_F(WindowUtilTest, SplitLinesTakesTheWidestLineAndAddsTheHeights) {
  SWindow* w = host->FindChildByName(L"big");
  const SIZE a = Line(w, L"short"), b = Line(w, L"a much longer line");
  const SIZE both = MeasureMultiLineText(L"short\na much longer line", true, w);
  EXPECT_EQ(both.cx, std::max(a.cx, b.cx));
  EXPECT_EQ(both.cy, a.cy + b.cy);
  // Unsplit, the text is one line.
  const SIZE whole = MeasureMultiLineText(L"short\na much longer line", false, w);
  EXPECT_EQ(whole.cy, a.cy);
  EXPECT_GT(whole.cx, b.cx);
  // A closing line feed measures one empty line more.
  EXPECT_GT(MeasureMultiLineText(L"short\n", true, w).cy, a.cy);
  EXPECT_EQ(MeasureMultiLineText(L"short\n", true, w).cx, a.cx);
}

// Each case is {input, result, rectangle after}. A rectangle that fits is shifted without changing
// its size. For example, {-5,-7,15,3} moves by +5 and +7 to {0,0,20,10}, and {90,45,110,55} moves
// by -10 and -5 to {80,40,100,50}. A rectangle wider or taller than the bound (101 or 51) is
// refused and left unchanged. One exactly as wide as the bound, 100, fits.
TEST(MoveRectInsideTest, ShiftsIntoTheBound) {
  const RECT bound{0, 0, 100, 50};
  struct Case {
    RECT in;
    bool ok;
    RECT out;
  } cases[] = {
      {{10, 10, 30, 20}, true, {10, 10, 30, 20}},
      {{-5, -7, 15, 3}, true, {0, 0, 20, 10}},
      {{90, 45, 110, 55}, true, {80, 40, 100, 50}},
      {{0, 0, 101, 10}, false, {0, 0, 101, 10}},
      {{0, 0, 10, 51}, false, {0, 0, 10, 51}},
      {{-10, 0, 90, 50}, true, {0, 0, 100, 50}},
  };
  for (const Case& c : cases) {
    RECT rc = c.in;
    EXPECT_EQ(MoveRectInside(&rc, &bound), c.ok);
    EXPECT_EQ(rc.left, c.out.left);
    EXPECT_EQ(rc.top, c.out.top);
    EXPECT_EQ(rc.right, c.out.right);
    EXPECT_EQ(rc.bottom, c.out.bottom);
  }
  RECT rc{0, 0, 1, 1};
  // A null rectangle or a null bound is refused.
  EXPECT_FALSE(MoveRectInside(nullptr, &bound));
  EXPECT_FALSE(MoveRectInside(&rc, nullptr));
}

TEST_F(WindowUtilTest, FindsWindowsAndReadsTheirTexts) {
  // An empty class name matches a window of any class.
  EXPECT_EQ(FindWindowByText(L"", L"utility window"), host->m_hWnd);
  EXPECT_EQ(FindWindowByText(L"SOUIHOST", L"utility window"), host->m_hWnd);
  // A zero timeout gives a single try, which finds no such window.
  EXPECT_EQ(FindWindowTimeout(L"", L"no such window", 0), nullptr);
  EXPECT_TRUE(FindAndRaiseWindow(L"SOUIHOST", L"utility window", 0));
  EXPECT_FALSE(FindAndRaiseWindow(L"", L"no such window", 0));
  EXPECT_EQ(GetWindowTextString(host->m_hWnd), L"utility window");
  EXPECT_EQ(GetWindowTextStringA(host->m_hWnd), "utility window");
  EXPECT_EQ(GetWindowClassString(host->m_hWnd), L"SOUIHOST");
  EXPECT_EQ(GetWindowClassStringA(host->m_hWnd), "SOUIHOST");
  EXPECT_EQ(GetWindowTextString(nullptr), L"");
  EXPECT_EQ(GetWindowClassString(nullptr), L"");
  ::SetWindowTextW(host->m_hWnd, std::wstring(300, L'x').c_str());
  // Only the first 259 of the 300 characters are read back.
  EXPECT_EQ(GetWindowTextString(host->m_hWnd).size(), 259u);
}

TEST_F(WindowUtilTest, RaisesAndHides) {
  HWND hwnd = host->m_hWnd;
  // MinimizeAndHide hides the window; BringWindowToFront must show it, restore it from the
  // minimized state and make it the foreground window.
  MinimizeAndHide(hwnd);
  EXPECT_FALSE(::IsWindowVisible(hwnd));
  EXPECT_TRUE(BringWindowToFront(hwnd));
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  EXPECT_FALSE(::IsIconic(hwnd));
  EXPECT_EQ(::GetForegroundWindow(), hwnd);
  RaiseWindowToTop(hwnd);
  EXPECT_EQ(::GetForegroundWindow(), hwnd);
  // A null window is refused.
  EXPECT_FALSE(BringWindowToFront(nullptr));
}

}  // namespace
