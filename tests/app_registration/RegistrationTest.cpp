// Start-up's components and the registration of the program's own classes:
// order, the web engine's place in it, and the rule that a registered name
// keeps its factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ControlRegistration.h"
#include "app/SComMgr.h"
#include "controls/SCtrlPart.h"
#include "controls/SWkeWebkit.h"
#include "soui/SApp.h"

using namespace SOUI;

namespace {

// Stands in for a "part" registered before the program's own.
class EarlyPart : public SWindow {
  SOUI_CLASS_NAME_EX(EarlyPart, SWindow, L"part", Window)
};

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SComMgr com;
    ASSERT_TRUE(CreateComponents(com, &render, &decoder));
    app = new SApplication(render, nullptr);
  }
  void TearDown() override {
    delete app;
    render->Release();
    if (decoder) decoder->Release();
  }
  IRenderFactory* render = nullptr;
  IImgDecoderFactory* decoder = nullptr;
  SApplication* app = nullptr;
};

TEST_F(RegistrationTest, ComponentsComeRenderFirstWithTheDecoderHandedOver) {
  ASSERT_NE(render, nullptr);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(render->GetImgDecoderFactory(), decoder);
  IRenderFactory* r = nullptr;
  IImgDecoderFactory* d = nullptr;
  SComMgr com;
  EXPECT_FALSE(CreateComponents(com, nullptr, &d));
  EXPECT_FALSE(CreateComponents(com, &r, nullptr));
}

TEST_F(RegistrationTest, OwnClassesInTheirOrderWithTheWebEngineAfterTheCaption) {
  // The order the program registers them in, as far as the classes exist.
  const std::vector<std::wstring> order = {L"mclistviewex", L"header2", L"part",    L"captionex", L"wkeWebkit",
                                           L"shellnotifyicon", L"imgex", L"gifplayer", L"gif"};
  size_t next = 0;
  for (const app::OwnClassRow& row : app::OwnClassTable()) {
    while (next < order.size() && order[next] != row.xmlName) ++next;
    ASSERT_LT(next, order.size()) << "a row out of order";
    const SObjectInfo info = row.factory->GetObjectInfo();
    EXPECT_EQ(std::wstring(info.name), row.xmlName);
    EXPECT_EQ(info.type, std::wstring(row.xmlName) == L"gif" ? Skin : Window);
  }
  SObjectFactoryMgr& f = app->GetFactoryMgr();
  const size_t windows = f.GetCount(Window), skins = f.GetCount(Skin);
  std::vector<std::wstring> atLoad;
  app::RegisterOwnClasses(f, [&] {
    for (const app::OwnClassRow& row : app::OwnClassTable())
      if (f.HasFactory(row.xmlName, row.factory->GetObjectInfo().type)) atLoad.push_back(row.xmlName);
  });
  EXPECT_EQ(atLoad, (std::vector<std::wstring>{L"mclistviewex", L"header2", L"part", L"captionex"}));
  EXPECT_EQ(f.GetCount(Window), windows + 8);  // mclistviewex, header2, part, captionex, wkeWebkit, shellnotifyicon, imgex,
                                               // gifplayer
  EXPECT_STREQ(f.GetBaseClassName(L"shellnotifyicon", Window), L"window");
  EXPECT_STREQ(f.GetBaseClassName(L"mclistviewex", Window), L"div");
  EXPECT_STREQ(f.GetBaseClassName(L"header2", Window), L"header");
  EXPECT_EQ(f.GetCount(Skin), skins + 1);      // gif
  EXPECT_STREQ(f.GetBaseClassName(L"part", Window), L"captionex");
  EXPECT_STREQ(f.GetBaseClassName(L"captionex", Window), L"caption");
  EXPECT_STREQ(f.GetBaseClassName(L"imgex", Window), L"img");
  EXPECT_STREQ(f.GetBaseClassName(L"gifplayer", Window), L"window");
  EXPECT_STREQ(f.GetBaseClassName(L"wkeWebkit", Window), L"window");
  EXPECT_STREQ(f.GetBaseClassName(L"gif", Skin), L"skinani");
  EXPECT_FALSE(f.HasFactory(L"skinani", Skin));  // only a base: layouts never create it
  // Layouts may write the names in any case.
  SWindow* part = app->CreateWindowByName(L"PART");
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->IsClass(L"part"));
  part->Release();
  // The bottom bar writes "wkeWebkit"; the registry holds it in lower case.
  SWindow* web = app->CreateWindowByName(L"wkeWebkit");
  ASSERT_NE(web, nullptr);
  EXPECT_NE(dynamic_cast<SWkeWebkit*>(web), nullptr);
  EXPECT_STREQ(web->GetObjectClass(), L"wkeWebkit");
  web->Release();
}

TEST_F(RegistrationTest, ARegisteredNameKeepsItsFactory) {
  SObjectFactoryMgr& f = app->GetFactoryMgr();
  ASSERT_TRUE(f.TplRegisterFactory<EarlyPart>());
  int loads = 0;
  app::RegisterOwnClasses(f, [&] { ++loads; });
  app::RegisterOwnClasses(f, nullptr);  // again: nothing replaced, nothing fails
  EXPECT_EQ(loads, 1);
  SWindow* part = app->CreateWindowByName(L"part");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(dynamic_cast<SCtrlPart*>(part), nullptr);
  EXPECT_NE(dynamic_cast<EarlyPart*>(part), nullptr);
  part->Release();
  SWindow* caption = app->CreateWindowByName(L"captionex");
  ASSERT_NE(caption, nullptr);
  caption->Release();
}

}  // namespace
