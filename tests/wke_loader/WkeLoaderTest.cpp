#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/fake_wke.h"
#include "win32/modules.h"
#include "win32/msgbox.h"
#include "win32/win32_testing.h"
#include "wke/WkeLoader.h"
#include "wke/wke_testing.h"

namespace {

using fakewke::Wide;

std::vector<void*> Table() {
  std::vector<void*> table;
#define WKE_COLLECT(name) table.push_back(reinterpret_cast<void*>(wke::name));
  WKE_FUNCTIONS(WKE_COLLECT)
#undef WKE_COLLECT
  return table;
}

// Message boxes answer by script and are recorded. Each case starts as in a
// fresh process: the table empty (a module, once loaded, stays loaded).
class WkeLoader : public ::testing::Test {
 protected:
  void SetUp() override {
#define WKE_CLEAR(name) wke::name = nullptr;
    WKE_FUNCTIONS(WKE_CLEAR)
#undef WKE_CLEAR
    SetMessageBoxScript(std::vector<int>(8, IDOK));
    TakeMessageBoxCalls();
  }
  void TearDown() override { SetMessageBoxScript({}); }
};

TEST_F(WkeLoader, MissingModuleFailsQuietlyAndLeavesTheTable) {
  const std::vector<void*> before = Table();
  EXPECT_FALSE(LoadWebEngine());  // no node.so beside the test program
  EXPECT_FALSE(LoadWebEngineModule(L"no-such-engine.dll"));
  {
    WkeEngineHolder holder;
    EXPECT_FALSE(holder.IsLoaded());
  }
  EXPECT_TRUE(TakeMessageBoxCalls().empty());
  EXPECT_EQ(Table(), before);
}

TEST_F(WkeLoader, EachMissingFunctionIsReportedOnceInTableOrderAndStaysNull) {
  ASSERT_TRUE(LoadWebEngineModule(Wide(FAKE_WKE_PARTIAL).c_str()));
  std::vector<MessageBoxCall> boxes = TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, L"wkeSetFocus");
  EXPECT_EQ(boxes[1].caption, L"jsToStringW");
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, L"wke api not found");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
  }
  EXPECT_EQ(wke::wkeSetFocus, nullptr);
  EXPECT_EQ(wke::jsToStringW, nullptr);
  int resolved = 0;
  for (void* p : Table()) resolved += p != nullptr;
  EXPECT_EQ(resolved, wke::FunctionCount() - 2);
}

TEST_F(WkeLoader, WholeModuleFillsTheTableStartsOnceAndShutsDown) {
  // The stand-in stays loaded from an earlier case or run: its log starts empty.
  fakewke::ClearLog(FAKE_WKE_FULL);
  ASSERT_TRUE(LoadWebEngineModule(Wide(FAKE_WKE_FULL).c_str()));
  EXPECT_TRUE(TakeMessageBoxCalls().empty());
  for (void* p : Table()) EXPECT_NE(p, nullptr);
  EXPECT_EQ(fakewke::Log(FAKE_WKE_FULL), "wkeInitializeEx(null);");

  // Calls reach the module through the table, arguments and results intact.
  wkeWebView view = wke::wkeCreateWebView();
  ASSERT_NE(view, nullptr);
  wkeRect caret = wke::wkeGetCaret(view);
  EXPECT_EQ(caret.x, 10);
  EXPECT_EQ(caret.y, 20);
  EXPECT_EQ(caret.w, 2);
  EXPECT_EQ(caret.h, 16);
  EXPECT_EQ(wke::jsArg(nullptr, 2), 2);
  wke::wkeLoadURL(view, "https://example.org/a");
  ShutdownWebEngine();
  EXPECT_EQ(fakewke::Log(FAKE_WKE_FULL),
            "wkeInitializeEx(null);wkeCreateWebView;wkeLoadURL https://example.org/a;wkeShutdown;");
}

}  // namespace
