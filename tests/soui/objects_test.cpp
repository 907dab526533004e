/*
 * Tests the object model and resource plumbing under the toolkit: class identity through a base
 * chain, the factory registry, lookups through PE-style resource providers, UI-definition
 * references, named-ID tables and attribute value parsing. The local Test* classes only supply
 * names that collide by case or by object type. Resource tests go through an SResProviderMgr that
 * each SetUp fills with a provider initialised with a null instance, which serves the running
 * executable's own resources.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "soui/SAttrParse.h"
#include "soui/SNamedID.h"
#include "soui/SObjectFactory.h"
#include "soui/SResProviderMgr.h"
#include "soui/SResProviderPE.h"
#include "soui/SUiDef.h"
#include "win32/modules.h"

using namespace SOUI;

namespace {

class TestBase : public SObject {
  SOUI_CLASS_NAME_EX(TestBase, SObject, L"base", Window)
};

class TestDerived : public TestBase {
  SOUI_CLASS_NAME_EX(TestDerived, TestBase, L"Derived", Window)
 public:
  // Counts live instances, so a test can tell which factory built an object and that Release
  // destroyed it.
  static int alive;
  TestDerived() { ++alive; }
  ~TestDerived() override { --alive; }
};
int TestDerived::alive = 0;

class TestOtherDerived : public TestBase {
  // This name differs from TestDerived's only by case.
  SOUI_CLASS_NAME_EX(TestOtherDerived, TestBase, L"derived", Window)
};

class TestSkin : public SObject {
  // This reuses the "derived" name under the Skin object type, so it does not collide with the
  // Window entries.
  SOUI_CLASS_NAME_EX(TestSkin, SObject, L"derived", Skin)
};

}  // namespace

TEST(Objects, ClassIdentityFollowsTheBaseChain) {
  TestDerived d;
  // IsClass ignores case and also matches names along the base chain. "Base" matches through
  // TestBase, but "window" does not, even though the object type is Window.
  EXPECT_TRUE(d.IsClass(L"derived"));
  EXPECT_TRUE(d.IsClass(L"Base"));
  EXPECT_FALSE(d.IsClass(L"window"));
  // GetObjectClass returns the name in the case it was declared with.
  EXPECT_STREQ(L"Derived", d.GetObjectClass());
  EXPECT_EQ(Window, d.GetObjectType());
  EXPECT_STREQ(L"base", TestDerived::BaseClassName());
}

TEST(Objects, RegistryKeepsFirstFactoryAndIgnoresCase) {
  SObjectFactoryMgr mgr;
  EXPECT_TRUE(mgr.TplRegisterFactory<TestDerived>());
  // Without the replace flag the registry keeps the first factory, and names compare ignoring case
  // within one object type.
  EXPECT_FALSE(mgr.TplRegisterFactory<TestOtherDerived>());  // same name, other case
  EXPECT_TRUE(mgr.TplRegisterFactory<TestSkin>());            // same name, other type
  // Only one entry is counted, because TestSkin is registered under Skin.
  EXPECT_EQ(1u, mgr.GetCount(Window));
  EXPECT_TRUE(mgr.HasFactory(L"DERIVED", Window));

  SObject* obj = mgr.CreateObject(L"dErIvEd", Window);
  ASSERT_NE(nullptr, obj);
  EXPECT_EQ(1, TestDerived::alive);  // the first factory's class
  // Release returns the remaining count, and reaching 0 runs the destructor, which brings alive
  // back down.
  EXPECT_EQ(0, obj->Release());
  EXPECT_EQ(0, TestDerived::alive);
  EXPECT_EQ(nullptr, mgr.CreateObject(L"nothing", Window));

  // Passing true replaces the existing entry instead of being refused.
  EXPECT_TRUE(mgr.TplRegisterFactory<TestOtherDerived>(true));  // explicit replace
  // The entry can be removed by a name in a different case from the one it was registered under.
  EXPECT_TRUE(mgr.UnregisterFactory(L"Derived", Window));
  EXPECT_FALSE(mgr.HasFactory(L"derived", Window));
}

class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* pe = new SResProviderPE();
    pe->Init(nullptr, 0);
    mgr.AddResProvider(pe);
    pe->Release();
  }
  SResProviderMgr mgr;
};

TEST_F(Resources, TypeAndNameMatchInAnyCase) {
  // Each pair must be found whether the type and name are written in upper or lower case.
  for (auto [type, name] : {std::pair{L"UIDEF", L"XML_INIT"}, std::pair{L"uidef", L"xml_init"},
                            std::pair{L"Values", L"Color"}, std::pair{L"png", L"BTN_FOUR"}}) {
    SCOPED_TRACE(std::wstring(type) + L":" + name);
    EXPECT_TRUE(mgr.HasResource(type, name));
    EXPECT_GT(mgr.GetRawBufferSize(type, name), 0u);
  }
  EXPECT_FALSE(mgr.HasResource(L"LAYOUT", L"XML_MISSING"));
  EXPECT_EQ(0u, mgr.GetRawBufferSize(L"LAYOUT", L"XML_MISSING"));
  // Names are looked up within their type, so a name that exists under another type is not found.
  EXPECT_FALSE(mgr.HasResource(L"PNG", L"XML_SAMPLE"));  // right name, wrong type
}

TEST_F(Resources, RawBytesAreTheFileAndShortBuffersFail) {
  std::vector<unsigned char> png = mgr.GetRawBytes(L"png", L"btn_four");
  ASSERT_GE(png.size(), 8u);
  // The raw buffer is the stored file itself, so it begins with the PNG signature.
  EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG", 4));
  std::vector<unsigned char> small(png.size() - 1);
  // A buffer one byte too small makes the call fail.
  EXPECT_FALSE(mgr.GetRawBuffer(L"png", L"btn_four", small.data(), small.size()));

  pugi::xml_document doc;
  ASSERT_TRUE(mgr.LoadXmlDocument(doc, L"xml_sample", L"layout"));
  EXPECT_STREQ("bar", doc.child("SOUI").child("root").child("window").attribute("name").value());
  // Bytes that are not XML fail to load as a document.
  EXPECT_FALSE(mgr.LoadXmlDocument(doc, L"btn_four", L"png"));  // not XML
}

TEST_F(Resources, UiDefinitionResolvesReferences) {
  SUiDef def;
  // The type and the name are given in one string, separated by a colon.
  ASSERT_TRUE(def.Load(mgr, L"UIDEF:XML_INIT"));
  EXPECT_EQ(L"微软雅黑", def.GetDefFont().face);
  EXPECT_EQ(14, def.GetDefFont().size);
  // Strings of the form "@string/..." are resolved. Plain text, and references with no entry, come
  // back unchanged.
  EXPECT_EQ(L"样例图片放大器", def.GetString(L"@string/title"));
  EXPECT_EQ(L"plain", def.GetString(L"plain"));
  EXPECT_EQ(L"@string/none", def.GetString(L"@string/none"));
  COLORREF cr = 0;
  ASSERT_TRUE(def.GetColor(L"@color/font_nm", cr));
  EXPECT_EQ(RGBA(0x44, 0x44, 0x44, 255), cr);
  // An unknown colour reference returns false, and the output value is not checked in that case.
  EXPECT_FALSE(def.GetColor(L"@color/none", cr));
  EXPECT_STREQ("#102030", def.GetStyle(L"style.title").attribute("colorText").value());
  // An unknown style gives an empty node, which converts to false.
  EXPECT_FALSE(def.GetStyle(L"style.none"));
  EXPECT_STREQ("hand", def.GetObjDefAttr(L"ImgBtn").attribute("cursor").value());
  EXPECT_STREQ("imglist", def.GetSkinDefs().name());

  // A definition that does not exist fails to load.
  EXPECT_FALSE(SUiDef().Load(mgr, L"uidef:missing"));
}

// A provider for a loaded module serves that module's table, and only it.
TEST(ModuleResources, ServedFromTheModuleThatExportsThem) {
  const std::wstring dir = std::filesystem::path(LUMIVEX_BINARY_DIR "/tests").wstring();
  // Both test modules are loaded from the tests folder of the build directory.
  HMODULE module = ::LoadLibraryW((dir + L"/soui_test_resmodule.so").c_str());
  ASSERT_NE(nullptr, module);
  auto* pe = new SResProviderPE();
  ASSERT_TRUE(pe->Init(reinterpret_cast<HINSTANCE>(module), 0));
  // The provider keeps the module: start-up frees its own handle right away.
  ::FreeLibrary(module);
  EXPECT_TRUE(pe->HasResource(L"layout", L"xml_module"));
  std::vector<char> xml(pe->GetRawBufferSize(L"LAYOUT", L"XML_MODULE"));
  ASSERT_GT(xml.size(), 0u);
  ASSERT_TRUE(pe->GetRawBuffer(L"LAYOUT", L"XML_MODULE", xml.data(), xml.size()));
  EXPECT_NE(std::string(xml.begin(), xml.end()).find("from a module"), std::string::npos);
  EXPECT_FALSE(pe->HasResource(L"LAYOUT", L"XML_SAMPLE"));  // the executable's, not the module's
  pe->Release();

  HMODULE plain = ::LoadLibraryW((dir + L"/soui_test_plainmodule.so").c_str());
  ASSERT_NE(nullptr, plain);
  auto* none = new SResProviderPE();
  // The plain module exports no resource table, so Init fails. As the next two lines show, the
  // failed provider then serves nothing, not even the executable's resources.
  EXPECT_FALSE(none->Init(reinterpret_cast<HINSTANCE>(plain), 0));
  EXPECT_FALSE(none->HasResource(L"LAYOUT", L"XML_SAMPLE"));
  EXPECT_EQ(0u, none->GetRawBufferSize(L"LAYOUT", L"XML_MODULE"));
  // Initialised again for the executable, it serves the executable's resources.
  EXPECT_TRUE(none->Init(nullptr, 0));
  EXPECT_TRUE(none->HasResource(L"LAYOUT", L"XML_SAMPLE"));
  none->Release();
  ::FreeLibrary(plain);
}

TEST(NamedIds, SortedTableLookups) {
  // Entries are in ascending name order ('_' sorts before 'b'), and two names share id 2.
  const SNamedID table[] = {{L"_name_start", 65535}, {L"btn_dir_cancel", 2}, {L"btn_dir_ok", 1},
                            {L"btn_drop", 2003}, {L"lv_list", 65536}, {L"wnd_tip", 65537}};
  // The same lookups must hold whichever sorted flag is passed.
  for (BOOL sorted : {TRUE, FALSE}) {
    SNamedIDTable ids;
    ids.Init(table, 6, sorted);
    EXPECT_EQ(65535, ids.Name2ID(L"_name_start"));
    EXPECT_EQ(1, ids.Name2ID(L"btn_dir_ok"));
    EXPECT_EQ(2003, ids.Name2ID(L"btn_drop"));
    EXPECT_EQ(65537, ids.Name2ID(L"wnd_tip"));
    // Unknown names and the empty name both give 0.
    EXPECT_EQ(0, ids.Name2ID(L"btn_none"));
    EXPECT_EQ(0, ids.Name2ID(L""));
    EXPECT_STREQ(L"lv_list", ids.ID2Name(65536));
  }
}

TEST(AttrParse, ValuesOfAttributes) {
  // A "0x" prefix is read as hex and a minus sign is honoured. Text that is not a number gives 0.
  EXPECT_EQ(26, ParseInt(L"0x1A"));
  EXPECT_EQ(-12, ParseInt(L"-12"));
  EXPECT_EQ(0, ParseInt(L"abc"));
  EXPECT_FALSE(ParseBool(L"0"));
  EXPECT_FALSE(ParseBool(L"FALSE"));
  // Only "0" and "FALSE" are checked as false here, and "no" parses as true.
  EXPECT_TRUE(ParseBool(L"no"));
  struct {
    LPCWSTR text;
    bool ok;
    COLORREF cr;
  } colors[] = {{L"#FF0000", true, RGBA(255, 0, 0, 255)},   {L"#0f08", false, 0},
                {L"#11223344", true, RGBA(0x11, 0x22, 0x33, 0x44)}, {L"#abc", true, RGBA(0xaa, 0xbb, 0xcc, 255)},
                {L"rgb(1,2,3)", true, RGBA(1, 2, 3, 255)},   {L"RGBA(1, 2, 3, 4)", true, RGBA(1, 2, 3, 4)},
                {L"rgb(1,2)", false, 0},                     {L"#GG0000", false, 0}};
  // Four-digit and non-hex forms must fail. Three digits expand to pairs (abc to aabbcc), eight
  // digits carry alpha last, and rgb()/RGBA() accept any case and spaces.
  for (const auto& c : colors) {
    COLORREF cr = 0;
    EXPECT_EQ(c.ok, ParseColor(c.text, cr)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.cr, cr) << c.text;
    }
  }
  // With four values, the fourth is the bottom edge. With a single value, the test checks only
  // that it lands in right.
  RECT r = ParseRectEdges(L"1,2,3,4");
  EXPECT_EQ(4, r.bottom);
  r = ParseRectEdges(L"5");
  EXPECT_EQ(5, r.right);
}
