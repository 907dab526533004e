// Layouts pulled in by "include" elements: nested and repeated includes, text
// given at run time that mixes includes with windows, and layouts that include
// themselves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/soui_test_app.h"
#include "soui/SApp.h"
#include "soui/SwndContainerImpl.h"
#include "win32/debug.h"
#include "win32/win32_testing.h"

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
    mem->Put(L"LAYOUT", L"self", "<include><window name=\"s\"/><include src=\"layout:self\"/></include>");
    mem->Put(L"LAYOUT", L"selfdeep", "<include><window name=\"d\"><include src=\"SELFDEEP\"/></window></include>");
    mem->Put(L"LAYOUT", L"ping", "<include><window name=\"ping\"/><include src=\"layout:pong\"/></include>");
    mem->Put(L"LAYOUT", L"pong", "<include><window name=\"pong\"/><include src=\"layout:ping\"/></include>");
    root = SetPlainRoot(container, RECT{0, 0, 200, 100});
    SetDebugOutputCapture([this](const std::wstring& text) { log += text; });
  }
  void TearDown() override {
    SetDebugOutputCapture(nullptr);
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
  std::wstring log;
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

// A layout that includes itself, directly or through another, is not built
// again inside itself: that include fails with a line in the log, and the same
// layout builds the same way the next time.
TEST_F(IncludeTest, ALayoutThatIncludesItselfFailsWithALogLine) {
  struct Case {
    const wchar_t* xml;
    const wchar_t* refused;  // the include named in the log line
    bool ok;
    std::vector<std::wstring> names;
  } cases[] = {
      {L"<include src='layout:self'/>", L"layout:self includes itself", false, {L"s"}},
      {L"<window name='w'/><include src='layout:ping'/>", L"layout:ping includes itself", false,
       {L"w", L"ping", L"pong"}},
      // Named in another case; refused inside a window, which keeps what its
      // own children do to itself (as with any include there that fails).
      {L"<include src='LAYOUT:selfdeep'/>", L"LAYOUT:SELFDEEP includes itself", true, {L"d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.xml)));
    for (int round = 0; round < 2; ++round) {
      root->DestroyAllChildren();
      log.clear();
      EXPECT_EQ(root->CreateChildrenFromXml(c.xml) != FALSE, c.ok);
      EXPECT_EQ(Names(root), c.names);
      EXPECT_NE(log.find(c.refused), std::wstring::npos) << testing::PrintToString(log);
    }
  }
  // The layout file itself, loaded into a window, stops the same way.
  pugi::xml_document doc;
  ASSERT_TRUE(app->Get()->LoadXmlDocument(doc, L"pong", L"LAYOUT"));
  root->DestroyAllChildren();
  EXPECT_FALSE(root->CreateChildren(doc.child("include")));
  EXPECT_EQ(Names(root), (std::vector<std::wstring>{L"pong", L"ping", L"pong"}));
}

}  // namespace
