// The web view over the stand-in engine: what it asks of the engine and in
// which order, how input reaches the page, the cursor the page asks for, and
// how the page's pixels come into the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "controls/SWkeWebkit.h"
#include "wke/WkeLoader.h"
#include "foundation/ProgramPaths.h"
#include "foundation/StringConvert.h"
#include "soui/IBitmap.h"
#include "soui/SHostWnd.h"
#include "soui/SwndContainerImpl.h"
#include "win32/imm.h"
#include "win32/messages.h"
#include "win32/modules.h"
#include "../support/fake_wke.h"
#include "../support/soui_test_app.h"

using namespace SOUI;

namespace {

const HWND kHost = reinterpret_cast<HWND>(static_cast<intptr_t>(0x4242));

template <typename Fn>
Fn Export(const char* name) {
  return fakewke::Export<Fn>(FAKE_WKE_FULL, name);
}
std::string Log() { return fakewke::Log(FAKE_WKE_FULL); }
void ClearLog() { fakewke::ClearLog(FAKE_WKE_FULL); }
void Consume(bool consume) { Export<void (*)(bool)>("fakeWkeSetConsume")(consume); }

class HostContainer : public SwndContainerImpl {
 public:
  HWND GetHostHwnd() override { return kHost; }
};

class WebkitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(LoadWebEngineModule(fakewke::Wide(FAKE_WKE_FULL).c_str()));
  }
  void SetUp() override {
    app = std::make_unique<TestSouiApp>();
    (*app)->RegisterWindowClass<SWkeWebkit>();
    root = SetPlainRoot(container, RECT{0, 0, 400, 300});
    root->SetAttribute(L"colorBkgnd", L"#FFFFFF", TRUE);
    Consume(true);
    Export<void (*)(int)>("fakeWkeSetCursorKind")(1);
    ClearLog();
  }
  void TearDown() override {
    container.SetRoot(nullptr);
    app.reset();
    fakewke::Forget(FAKE_WKE_FULL);
  }
  // A view at (10,20) of 200 x 100 whose client area is inset by a margin of 3,4,5,6.
  SWkeWebkit* MakeView(const std::wstring& extra = L"") {
    const std::wstring xml = L"<wkeWebkit name=\"web\" pos=\"10,20\" size=\"200,100\" margin=\"3,4,5,6\" "
                             L"url=\"https://ad.example/page?a=1\" " + extra + L"/>";
    EXPECT_TRUE(root->CreateChildrenFromXml(xml.c_str()));
    auto* view = root->FindChildByName2<SWkeWebkit>(L"web");
    EXPECT_NE(view, nullptr);
    return view;
  }
  LRESULT Send(SWindow* w, UINT msg, WPARAM wParam, LPARAM lParam) { return w->SSendMessage(msg, wParam, lParam); }

  std::unique_ptr<TestSouiApp> app;
  SWindow* root = nullptr;
  HostContainer container;
};

TEST_F(WebkitTest, CreationBindsTheViewThenLoadsAfterTheCookiePathsAndDestructionFreesIt) {
  SWkeWebkit* view = MakeView();
  const std::string cookie = SStringW2Utf8(GetCookieFilePath());
  EXPECT_EQ(Log(),
            "wkeCreateWebView;wkeSetHandle(view," + std::to_string(0x4242) +
                ");wkeSetNavigationToNewWindowEnable(view,false);wkeOnPaintUpdated(view);"
                "wkeSetCookieJarFullPath(view," + cookie + ");wkeSetLocalStorageFullPath(view," + cookie +
                ");wkeLoadURL https://ad.example/page?a=1;wkeResize(view,200,100);");
  EXPECT_TRUE(view->IsFocusable());

  // At run time the page loads at once, again after the cookie paths.
  ClearLog();
  EXPECT_EQ(view->SetAttribute(L"URL", L"https://ad.example/other", FALSE), S_FALSE);
  EXPECT_EQ(Log(), "wkeSetCookieJarFullPath(view," + cookie + ");wkeSetLocalStorageFullPath(view," + cookie +
                       ");wkeLoadURL https://ad.example/other;");
  EXPECT_EQ(std::wstring(view->GetUrl().c_str()), L"https://ad.example/other");

  // Destroyed: unbound, freed, and never handed to the engine again.
  view->AddRef();
  ClearLog();
  root->DestroyChild(view);
  EXPECT_EQ(Log(), "wkeSetHandle(view,null);wkeDestroyWebView(view);");
  EXPECT_EQ(view->GetWebView(), nullptr);
  ClearLog();
  Send(view, WM_SIZE, 0, MAKELPARAM(50, 50));
  Send(view, WM_KEYDOWN, 'A', 0);
  Send(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
  Send(view, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(20, 30));
  Send(view, WM_SETFOCUS, 0, 0);
  Send(view, WM_IME_STARTCOMPOSITION, 0, 0);
  Send(view, WM_DESTROY, 0, 0);
  view->SetAttribute(L"url", L"https://ad.example/late", FALSE);
  EXPECT_EQ(Log(), "");
  view->Release();
}

// A host window whose object is deleted, with or without its window destroyed
// first, unbinds and frees the view before the control goes; the page's next
// repaint then reaches nothing of the control.
TEST_F(WebkitTest, AHostGoneInEitherOrderUnbindsAndFreesItsViewFirst) {
  app->Mem()->Put(L"LAYOUT", L"XML_WEBHOST",
                  "<SOUI width=\"300\" height=\"200\"><root>"
                  "<wkeWebkit name=\"web\" pos=\"0,0,-0,-0\" url=\"https://ad.example/\"/></root></SOUI>");
  for (const bool destroyWindowFirst : {true, false}) {
    auto host = std::make_unique<SHostWnd>(L"LAYOUT:XML_WEBHOST");
    ASSERT_NE(host->Create(nullptr), nullptr);
    auto* web = host->FindChildByName2<SWkeWebkit>(L"web");
    ASSERT_NE(web, nullptr);
    ASSERT_NE(web->GetWebView(), nullptr);
    const HWND hwnd = host->m_hWnd;
    ClearLog();
    if (destroyWindowFirst) host->DestroyWindow();
    host.reset();
    EXPECT_EQ(Log(), "wkeSetHandle(view,null);wkeDestroyWebView(view);") << destroyWindowFirst;
    EXPECT_FALSE(::IsWindow(hwnd));
    Export<void (*)(int, int, int, int)>("fakeWkeRepaint")(0, 0, 10, 10);
  }
}

TEST_F(WebkitTest, InputReachesThePageInViewCoordinatesWithTheEnginesFlags) {
  SWkeWebkit* view = MakeView();
  const RECT client = view->GetClientRect();  // 13,24 .. 205,114
  ASSERT_EQ(client.left, 13);
  ASSERT_EQ(client.top, 24);
  struct Case {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::string expected;
  } cases[] = {
      // The client rectangle for the mouse; only the five button and key bits pass.
      {WM_MOUSEMOVE, 0xFFE0 | MK_SHIFT, MAKELPARAM(50, 60), "mouse(view,512,37,36,4);"},
      {WM_RBUTTONDBLCLK, MK_RBUTTON | MK_CONTROL | MK_MBUTTON, MAKELPARAM(13, 24), "mouse(view,518,0,0,26);"},
      // The window rectangle for the wheel; one notch down is -120.
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, static_cast<WORD>(-120)), MAKELPARAM(50, 60), "wheel(view,40,40,-120,1);"},
      // Keys keep the repeat and extended bits of the flags only.
      {WM_KEYDOWN, 'A', static_cast<LPARAM>(0xFFFF0001u), "keydown(view,65,16640,false);"},
      {WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0x41000001u), "keyup(view,13,16640,false);"},
      {WM_CHAR, L'x', static_cast<LPARAM>(0x00010001u), "keypress(view,120,0,false);"},
  };
  for (const Case& c : cases) {
    ClearLog();
    Send(view, c.msg, c.wParam, c.lParam);
    EXPECT_EQ(Log(), c.expected) << c.msg;
  }

  // A press takes focus and the mouse before the page sees it; the release frees the mouse.
  ClearLog();
  Send(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  EXPECT_EQ(Log(), "wkeSetFocus(view);mouse(view,513,17,16,1);");
  EXPECT_EQ(container.GetFocus(), view->GetSwnd());
  EXPECT_EQ(container.GetCapture(), view->GetSwnd());
  Send(view, WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
  EXPECT_EQ(container.GetCapture(), 0u);
  // Focus leaving tells the page too.
  ClearLog();
  container.OnSetSwndFocus(0);
  EXPECT_EQ(Log(), "wkeKillFocus(view);");
}

TEST_F(WebkitTest, InputThePageLeavesReachesTheToolkit) {
  SWkeWebkit* view = MakeView();
  Send(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  EXPECT_EQ(view->GetState() & WndState_PushDown, 0u);
  Send(view, WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
  Consume(false);
  Send(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  EXPECT_NE(view->GetState() & WndState_PushDown, 0u);
}

TEST_F(WebkitTest, ImeWindowsGoToTheCaretOfTheFocusedField) {
  SWkeWebkit* view = MakeView();
  view->SetFocus();
  container.DoFrameEvent(WM_IME_STARTCOMPOSITION, 0, 0);
  // Caret (10,20) 2 x 16 in the view; client at (13,24).
  HIMC context = ImmGetContext(kHost);
  CANDIDATEFORM candidate{};
  ASSERT_TRUE(ImmGetCandidateWindow(context, 0, &candidate));
  EXPECT_EQ(candidate.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
  EXPECT_EQ(candidate.ptCurrentPos.x, 23);
  EXPECT_EQ(candidate.ptCurrentPos.y, 60);
  EXPECT_EQ(candidate.rcArea.left, 23);
  EXPECT_EQ(candidate.rcArea.top, 44);
  EXPECT_EQ(candidate.rcArea.right, 25);
  EXPECT_EQ(candidate.rcArea.bottom, 60);
  COMPOSITIONFORM composition{};
  ASSERT_TRUE(ImmGetCompositionWindow(context, &composition));
  EXPECT_EQ(composition.dwStyle, static_cast<DWORD>(CFS_POINT));
  EXPECT_EQ(composition.ptCurrentPos.x, 23);
  EXPECT_EQ(composition.ptCurrentPos.y, 60);
  EXPECT_EQ(composition.rcArea.bottom, 60);
  ImmReleaseContext(kHost, context);
}

TEST_F(WebkitTest, ThePagesCursorKindChoosesTheSystemCursor) {
  SWkeWebkit* view = MakeView();
  struct Case {
    int kind;
    const wchar_t* cursor;
  } cases[] = {
      {0, L"arrow"},     {1, L"cross"},     {2, L"hand"},     {3, L"ibeam"},     {4, L"wait"},
      {5, L"help"},      {6, L"sizewe"},    {13, L"sizewe"},  {15, L"sizewe"},   {19, L"sizewe"},
      {7, L"sizens"},    {10, L"sizens"},   {14, L"sizens"},  {18, L"sizens"},   {8, L"sizenesw"},
      {12, L"sizenesw"}, {16, L"sizenesw"}, {9, L"sizenwse"}, {11, L"sizenwse"}, {17, L"sizenwse"},
      {29, L"sizeall"},  {20, L"arrow"},    {24, L"arrow"},   {28, L"arrow"},    {30, L"arrow"},
  };
  for (const Case& c : cases) {
    Export<void (*)(int)>("fakeWkeSetCursorKind")(c.kind);
    container.SetCursorName(L"none");
    EXPECT_EQ(Send(view, WM_SETCURSOR, 0, MAKELPARAM(50, 60)), TRUE);
    EXPECT_STREQ(container.GetCursorName(), c.cursor) << c.kind;
  }
  EXPECT_EQ(SWkeWebkit::CursorIdOfKind(2), 32649);
  EXPECT_EQ(SWkeWebkit::CursorIdOfKind(29), 32646);
}

TEST_F(WebkitTest, ARepaintOfThePageInvalidatesItsPlaceInTheClientArea) {
  MakeView();
  container.ClearDirty();
  Export<void (*)(int, int, int, int)>("fakeWkeRepaint")(10, 20, 30, 40);
  const RECT dirty = container.GetDirtyRect();
  EXPECT_EQ(dirty.left, 23);
  EXPECT_EQ(dirty.top, 44);
  EXPECT_EQ(dirty.right, 53);
  EXPECT_EQ(dirty.bottom, 84);
}

// The pixel at (x, y) of a tree painted over white, as 0xAARRGGBB.
uint32_t PaintedPixel(SwndContainerImpl& container, int x, int y) {
  IRenderTarget* rt = nullptr;
  SApplication::getSingletonPtr()->GetRenderFactory()->CreateRenderTarget(&rt, 400, 300);
  container.RedrawRegion(rt, RECT{0, 0, 400, 300});
  IBitmap* bmp = rt->GetCurrentBitmap();
  const auto* row = static_cast<const uint8_t*>(bmp->GetPixelBits()) + y * bmp->Stride();
  uint32_t pixel;
  std::memcpy(&pixel, row + x * 4, 4);
  rt->Release();
  return pixel;
}

TEST_F(WebkitTest, PaintingCopiesThePageOrBlendsItWithTheStylesAlpha) {
  // Half-transparent red in the page (premultiplied 0x80800000).
  Export<void (*)(int, int, unsigned int)>("fakeWkeFillView")(200, 100, 0x80800000u);
  MakeView();
  // Copied as it is, alpha included, inside the client area only.
  EXPECT_EQ(PaintedPixel(container, 50, 60), 0x80800000u);
  EXPECT_EQ(PaintedPixel(container, 11, 21), 0xFFFFFFFFu);  // the margin
  container.SetRoot(nullptr);

  root = SetPlainRoot(container, RECT{0, 0, 400, 300});
  root->SetAttribute(L"colorBkgnd", L"#FFFFFF", TRUE);
  MakeView(L"alpha=\"128\"");
  // Over white: red at half its own alpha, then the constant alpha 128.
  const uint32_t pixel = PaintedPixel(container, 50, 60);
  const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF;
  EXPECT_EQ(pixel >> 24, 0xFFu);
  EXPECT_NEAR(red, 255, 2);
  // White shows through by 1 - 0.5 * 128/255.
  EXPECT_NEAR(green, 191, 3);
}

}  // namespace
