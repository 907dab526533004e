// Layouts pulled in by "include" elements: nested and repeated includes, and
// text given at run time that mixes includes with windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/soui_test_app.h"
#include "soui/SApp.h"
#include "soui/SwndContainerImpl.h"

using namespace SOUI;

namespace {

class IncludeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<TestSouiApp>();
    MemResProvider* mem = app->Mem();
    mem->Put(L"LAYOUT", L"leaf", "<include><window name=\"leaf\"/></include>");
    mem->Put(L"LAYOUT", L"extra", "<include><window name=\"x1\"/><window name=\"x2\"/></include>");
    mem->Put(L"LAYOUT", L"twice", "<include><include src=\"layout:leaf\"/><include src=\"leaf\"/></include>");
    mem->Put(L"LAYOUT", L"nested", "<include><window name=\"n\"><include src=\"layout:twice\"/></window></include>");
    root = SetPlainRoot(container, RECT{0, 0, 200, 100});
  }
  void TearDown() override {
    container.SetRoot(nullptr);
    app.reset();
  }
  // Names of the windows under w, depth first.
  static std::vector<std::wstring> Names(SWindow* w) {
    std::vector<std::wstring> names;
    for (size_t i = 0; i < w->GetChildrenCount(); ++i) {
      SWindow* child = w->GetChild(i);
      names.push_back(child->GetName());
      for (const std::wstring& n : Names(child)) names.push_back(n);
    }
    return names;
  }

  std::unique_ptr<TestSouiApp> app;
  SwndContainerImpl container;
  SWindow* root = nullptr;
};

// Text at run time: an include element among windows is pulled in where it
// stands; text that is one include element without a source is a wrapper
// whose children are made. Nothing made is never reported as success.
TEST_F(IncludeTest, RunTimeTextMakesEveryWindowItNames) {
  struct Case {
    const wchar_t* xml;
    bool ok;
    std::vector<std::wstring> names;
  } cases[] = {
      {L"<window name='first'/><include src='layout:extra'/>", true, {L"first", L"x1", L"x2"}},
      {L"<include src='layout:extra'/><window name='last'/>", true, {L"x1", L"x2", L"last"}},
      {L"<include src='layout:extra'/>", true, {L"x1", L"x2"}},
      {L"<include src='layout:leaf'/><include src='layout:extra'/>", true, {L"leaf", L"x1", L"x2"}},
      {L"<include><window name='a'/><window name='b'/></include>", true, {L"a", L"b"}},
      {L"<include src='layout:twice'/>", true, {L"leaf", L"leaf"}},
      {L"<include src='layout:nested'/><include src='layout:nested'/>", true,
       {L"n", L"leaf", L"leaf", L"n", L"leaf", L"leaf"}},
      {L"<window name='first'/><include src='layout:missing'/>", false, {L"first"}},
      {L"<include src='layout:missing'/>", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.xml)));
    root->DestroyAllChildren();
    EXPECT_EQ(root->CreateChildrenFromXml(c.xml) != FALSE, c.ok);
    EXPECT_EQ(Names(root), c.names);
  }
}

}  // namespace
