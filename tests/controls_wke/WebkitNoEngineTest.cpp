// The web view in a process without the web engine: it makes no view, so
// the toolkit drops it from the layout; one made outside a layout takes
// input and paints without a single engine call.
#include <gtest/gtest.h>

#include <memory>

#include "controls/SWkeWebkit.h"
#include "wke/WkeLoader.h"
#include "soui/SwndContainerImpl.h"
#include "win32/messages.h"
#include "../support/soui_test_app.h"

using namespace SOUI;

namespace {

TEST(WebkitWithoutEngine, CreationIsRefusedAndNothingReachesAnEngine) {
  ASSERT_EQ(wke::wkeCreateWebView, nullptr);
  TestSouiApp app;
  app->RegisterWindowClass<SWkeWebkit>();
  SwndContainerImpl container;
  SWindow* root = SetPlainRoot(container, RECT{0, 0, 300, 200});
  EXPECT_FALSE(root->CreateChildrenFromXml(L"<wkeWebkit name=\"web\" pos=\"0,0\" size=\"100,50\" url=\"https://a.example\"/>"));
  EXPECT_EQ(root->FindChildByName(L"web"), nullptr);

  // Made by hand: every message is taken without an engine (the table is empty).
  auto* view = new SWkeWebkit();
  root->InsertChild(view);
  view->Release();
  EXPECT_EQ(view->SSendMessage(WM_CREATE), 1);
  view->Move(RECT{10, 10, 110, 60});
  view->SSendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  view->SSendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(20, 20));
  view->SSendMessage(WM_KEYDOWN, 'A', 0);
  view->SSendMessage(WM_IME_STARTCOMPOSITION);
  container.SetCursorName(L"none");
  EXPECT_EQ(view->SSendMessage(WM_SETCURSOR, 0, MAKELPARAM(20, 20)), TRUE);
  EXPECT_STREQ(container.GetCursorName(), L"arrow");
  IRenderTarget* rt = nullptr;
  app->GetRenderFactory()->CreateRenderTarget(&rt, 300, 200);
  container.RedrawRegion(rt, RECT{0, 0, 300, 200});
  rt->Release();
  EXPECT_EQ(view->SetAttribute(L"url", L"https://b.example", FALSE), S_OK);
  EXPECT_EQ(view->GetWebView(), nullptr);
  container.SetRoot(nullptr);
}

}  // namespace
