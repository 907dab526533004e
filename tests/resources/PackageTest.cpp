// The UI package as compiled into the executable: every resource the code
// names is there, every reference inside the package resolves, and the
// layouts hold the controls the code looks for.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "PackageFiles.h"
#include "soui/SAttrParse.h"
#include "soui/SResProviderMgr.h"
#include "soui/SResProviderPE.h"
#include "soui/SUiDef.h"

namespace {

using pkg::Wide;

// Every PNG that must be compiled in. The skin test also fails for any of them that no skin uses.
const std::vector<std::wstring> kPictures = {
    L"BG_BLACK_BACKGROUND", L"BG_BORDER_GRAY", L"BG_CBB_LISTITEM", L"BG_CHECKBOX", L"BG_DEGREE_EMPTY",
    L"BG_DEGREE_POS", L"BG_DEGREE_SELECT", L"BG_EMPTY_BACKGROUND", L"BG_HM_PNG", L"BG_LINE_BOTTOM",
    L"BG_LINE_BOTTOM_GRAY_LIGHT", L"BG_MENU", L"BG_POS_SLIDERBAR", L"BG_PROGRESS", L"BG_PROGRESS_EMPTY",
    L"BG_PROGRESS_POS", L"BG_RADIO", L"BG_RADIO_FOCUS", L"BG_SCROLL_BAR", L"BG_SHADOWBORDER", L"BG_SLIDERBAR",
    L"BG_THUMB_ITEM_PNG", L"BIG_FRAME_BG", L"BTN_ADD_FILE", L"BTN_ARROW", L"BTN_COMBOBOX_PNG", L"BTN_CUSTOMER",
    L"BTN_DEGREE", L"BTN_DLG_CLOSE", L"BTN_LIST_CHANGE", L"BTN_LIST_DELETE", L"BTN_LOADDLG_CLOSE_PNG",
    L"BTN_MAIN_CLOSE", L"BTN_MAXIMIZE", L"BTN_MENU", L"BTN_MINIMIZE", L"BTN_NORMAL", L"BTN_OPENTPATH",
    L"BTN_RESTORE", L"BTN_SELECTPATH", L"BTN_SLIDERBAR", L"BTN_START_CONVERSION", L"BTN_STRONG",
    L"BTN_THUMBNAIL_OUT", L"BTN_UPDATE", L"BTN_WEB", L"COLOR_GRAY", L"COLOR_GRAY_LIGHT", L"COLOR_WHITE",
    L"COMBOBOX_SET", L"EDIT_OUTPATH", L"FLOW_BG", L"FLOW_MENU_BG", L"FLOW_MENU_ICON", L"FLOW_MENU_ITEM",
    L"ICON_FAIL", L"ICON_IMG", L"ICON_PREVIEW", L"ICON_SET", L"ICON_SLIDER", L"ICON_SUCCESS", L"ICON_WECHAT",
    L"LINE_VERTICAL", L"RADIO_FOCUS", L"SCROLL_BAR", L"SKIN_RADIO", L"SLIDER_PROGRESS_1", L"SLIDER_PROGRESS_2",
    L"TAB_LEFT", L"TRAY_BG", L"TRAY_ITEM"};

// Every package document: layouts, menus, values and the UI definition.
std::vector<std::pair<std::wstring, std::wstring>> XmlResources() {
  // The fixed documents; the layouts from kLayouts are appended after them.
  std::vector<std::pair<std::wstring, std::wstring>> all{{L"UIDEF", L"XML_INIT"},   {L"VALUES", L"STRING"},
                                                         {L"VALUES", L"COLOR"},     {L"VALUES", L"SKIN"},
                                                         {L"VALUES", L"STYLE"},     {L"SMENU", L"MENU"},
                                                         {L"SMENU", L"XML_MENU_PAGE"}, {L"SMENU", L"MENU_TRAY"}};
  for (const auto& l : pkg::kLayouts) all.emplace_back(L"LAYOUT", l);
  return all;
}

// Skins, styles, strings and colours the package defines.
struct Definitions {
  // Skins and styles are keyed by their name attribute; strings and colours by element name.
  std::set<std::string> skins, styles, strings, colors;
  // These nodes live inside skinDoc, which is why the document is kept alongside them.
  std::vector<pugi::xml_node> skinDefs;
  pugi::xml_document skinDoc;
};

const Definitions& Defs() {
  // Parsed once on first call and never freed.
  static Definitions* d = [] {
    auto* defs = new Definitions;
    pkg::LoadXml(defs->skinDoc, L"VALUES", L"SKIN");
    for (pugi::xml_node n : defs->skinDoc.document_element().children()) {
      // Skips comment nodes, which LoadXml keeps.
      if (n.type() != pugi::node_element) continue;
      defs->skins.insert(n.attribute("name").value());
      defs->skinDefs.push_back(n);
    }
    pugi::xml_document doc;
    pkg::LoadXml(doc, L"VALUES", L"STYLE");
    // Only <class> children count as styles.
    for (pugi::xml_node n : doc.document_element().children("class")) defs->styles.insert(n.attribute("name").value());
    // doc is reused: each load replaces the previous document before its children are read.
    pkg::LoadXml(doc, L"VALUES", L"STRING");
    for (pugi::xml_node n : doc.document_element().children()) defs->strings.insert(n.name());
    pkg::LoadXml(doc, L"VALUES", L"COLOR");
    for (pugi::xml_node n : doc.document_element().children()) defs->colors.insert(n.name());
    return defs;
  }();
  return *d;
}

// Width and height from a PNG's header; {0,0} when it is no PNG.
std::pair<int, int> PngSize(const std::vector<unsigned char>& b) {
  static const unsigned char sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A PNG needs 24 bytes here: 8 of signature, 4 of chunk length, 4 of "IHDR", then width and
  // height.
  if (b.size() < 24 || !std::equal(std::begin(sig), std::end(sig), b.begin())) return {0, 0};
  auto be32 = [&](size_t at) { return int(b[at]) << 24 | int(b[at + 1]) << 16 | int(b[at + 2]) << 8 | int(b[at + 3]); };
  // Big-endian width at offset 16 and height at 20; for example, bytes 00 00 01 40 at 16 give a
  // width of 320.
  return {be32(16), be32(20)};
}

TEST(Package, EveryResourceTheCodeNamesIsCompiledIn) {
  std::vector<std::pair<std::wstring, std::wstring>> wanted = XmlResources();
  wanted.emplace_back(L"GIF", L"LOADING_GIF");
  wanted.emplace_back(L"ICON", L"ICON_LOGO");
  for (const auto& p : kPictures) wanted.emplace_back(L"PNG", p);
  for (const auto& [type, name] : wanted) EXPECT_TRUE(pkg::Has(type, name)) << pkg::Narrow(type + L":" + name);
  // Type and name match in any case.
  EXPECT_TRUE(pkg::Has(L"uidef", L"xml_init"));
  EXPECT_TRUE(pkg::Has(L"layout", L"Xml_Tip"));
  EXPECT_TRUE(pkg::Has(L"smenu", L"menu_tray"));
  // A missing name must be reported as absent, so Has cannot pass by always returning true.
  EXPECT_FALSE(pkg::Has(L"LAYOUT", L"XML_MISSING"));
}

TEST(Package, EveryDocumentParsesAndEveryPackageReferenceResolves) {
  // "layout:name" and "SMENU:name" anywhere in a document, comments included.
  const std::regex ref(R"((layout|smenu):([A-Za-z0-9_]+))", std::regex::icase);
  int refs = 0;
  for (const auto& [type, name] : XmlResources()) {
    std::vector<unsigned char> bytes = pkg::Bytes(type, name);
    pugi::xml_document doc;
    ASSERT_TRUE(pkg::LoadXml(doc, type, name));
    // The raw text is scanned rather than the tree, so references inside comments count as well.
    std::string text(bytes.begin(), bytes.end());
    for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it, ++refs)
      EXPECT_TRUE(pkg::Has(Wide((*it)[1]), Wide((*it)[2]))) << pkg::Narrow(name) << " names " << it->str();
  }
  // Guards against the pattern silently matching nothing.
  EXPECT_GE(refs, 6);  // two parts, three page includes and the tray menu
}

TEST(Package, SkinsStylesStringsAndColoursResolve) {
  const Definitions& d = Defs();
  // Lower-case, because attribute names are lowered before the lookup, so btnSkin and btnskin both
  // match.
  static const std::set<std::string> skinAttrs = {"skin",     "ncskin", "btnskin", "thumbskin", "bkgndskin",
                                                  "posskin",  "sbskin", "itemskin", "iconskin", "tabskin"};
  const std::regex valueRef(R"(@(string|color)/([A-Za-z0-9_]+))");
  for (const auto& [type, name] : XmlResources()) {
    pugi::xml_document doc;
    pkg::LoadXml(doc, type, name);
    for (pugi::xpath_node x : doc.select_nodes("//*")) {
      for (pugi::xml_attribute a : x.node().attributes()) {
        const std::string attr = pkg::Lower(a.name()), value = a.value();
        const std::string where = pkg::Narrow(name) + " " + a.name() + "=" + value;
        // An empty skin attribute is allowed and not looked up.
        if (skinAttrs.count(attr) && !value.empty()) {
          EXPECT_TRUE(d.skins.count(value)) << where;
        }
        // Only class attributes in layouts must name a style; other documents may use class
        // differently.
        if (attr == "class" && type == L"LAYOUT") {
          EXPECT_TRUE(d.styles.count(value)) << where;
        }
        for (std::sregex_iterator it(value.begin(), value.end(), valueRef), end; it != end; ++it)
          EXPECT_TRUE(((*it)[1] == "string" ? d.strings : d.colors).count((*it)[2])) << where;
      }
    }
  }
  // Skins only code names.
  for (const char* skin : {"_skin.bg_black_background", "_skin.bg_empty_background", "_skin.icon.success",
                           "_skin.icon.fail", "skin.icon.success", "skin.icon.fail", "_skin.gif.loading",
                           "skin.menu", "skin.scrollbar", "color.gray", "skin.check"})
    EXPECT_TRUE(d.skins.count(skin)) << skin;
}

TEST(Package, EveryPictureBelongsToASkinThatCutsItEvenly) {
  const Definitions& d = Defs();
  std::set<std::wstring> used;
  for (pugi::xml_node def : d.skinDefs) {
    std::wstring type, name;
    // The src value is split into a type and a name, with png passed as the default type.
    SOUI::SplitResName(Wide(def.attribute("src").value()).c_str(), L"png", type, name);
    const std::string what = def.attribute("name").value();
    ASSERT_TRUE(pkg::Has(type, name)) << what;
    // Sources of another type, such as a GIF, are checked for presence only.
    if (pkg::Lower(pkg::Narrow(type)) != "png") continue;
    used.insert(name);
    auto [w, h] = PngSize(pkg::Bytes(type, name));
    ASSERT_GT(w, 0) << what << " is no PNG";
    const std::string cls = def.name();
    if (cls == "scrollbar") {
      // A scroll-bar picture must split into 4 columns and 2 rows.
      EXPECT_TRUE(w % 4 == 0 && h % 2 == 0) << what;  // four states by thumb and rail
    } else {
      // A skin without states counts as one state, so any width passes; otherwise, for example,
      // 300 px in 3 states gives frames of 100 px.
      int states = def.attribute("states").as_int(1);
      EXPECT_EQ(w % states, 0) << what << " " << w << " px in " << states << " states";
    }
  }
  // A picture listed in kPictures but referenced by no skin fails here.
  for (const auto& p : kPictures) EXPECT_TRUE(used.count(p)) << pkg::Narrow(p) << " is used by no skin";
}

TEST(Package, IconHoldsBothSizesAndTheAnimationHasFrames) {
  std::vector<unsigned char> ico = pkg::Bytes(L"ICON", L"ICON_LOGO");
  // A 6-byte icon header plus two 16-byte directory entries.
  ASSERT_GE(ico.size(), 6u + 2 * 16);
  // Byte 2 of the header holds the resource type.
  ASSERT_EQ(ico[2], 1);  // an icon, not a cursor
  std::set<int> sizes;
  // The entry count is read little-endian from bytes 4 and 5. Each entry starts with its width,
  // where 0 stands for 256.
  for (int i = 0; i < (ico[4] | ico[5] << 8); ++i) sizes.insert(ico[6 + 16 * i] ? ico[6 + 16 * i] : 256);
  EXPECT_EQ(sizes, (std::set<int>{16, 32}));

  std::vector<unsigned char> gif = pkg::Bytes(L"GIF", L"LOADING_GIF");
  ASSERT_GE(gif.size(), 13u);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  int frames = 0;  // graphic control blocks, one per frame
  // Counts every 0x21 0xF9 0x04 sequence, the start of a graphic control extension, by scanning
  // each byte of the file.
  for (size_t i = 0; i + 2 < gif.size(); ++i) frames += gif[i] == 0x21 && gif[i + 1] == 0xF9 && gif[i + 2] == 4;
  EXPECT_GE(frames, 12);
}

TEST(Package, InitialDefinitionLoadsByEitherCase) {
  // A manager of its own, rather than the shared one, as SUiDef::Load takes one directly.
  SOUI::SResProviderMgr res;
  auto* pe = new SOUI::SResProviderPE;
  pe->Init(nullptr, 0);
  res.AddResProvider(pe);
  pe->Release();
  // The same definition is loaded under both spellings, and each load must give identical values.
  for (const wchar_t* name : {L"uidef:xml_init", L"UIDEF:XML_INIT"}) {
    SOUI::SUiDef def;
    ASSERT_TRUE(def.Load(res, name)) << pkg::Narrow(name);
    EXPECT_EQ(def.GetDefFont().face, L"微软雅黑");
    EXPECT_EQ(def.GetDefFont().size, 14);
    EXPECT_EQ(def.GetString(L"@string/title"), L"Orvalo图片无损放大器");
    EXPECT_EQ(def.GetString(L"@string/ver"), L"1.0");
    COLORREF c = 0;
    ASSERT_TRUE(def.GetColor(L"@color/gray", c));
    // The mask keeps the low 24 colour bits and drops the top byte before comparing with RGB.
    EXPECT_EQ(c & 0xFFFFFF, RGB(0xEE, 0xEE, 0xEE));
    ASSERT_TRUE(def.GetColor(L"@color/border", c));
    EXPECT_EQ(c & 0xFFFFFF, RGB(0xDD, 0xDD, 0xDD));
    ASSERT_TRUE(def.GetColor(L"@color/font_nm", c));
    EXPECT_EQ(c & 0xFFFFFF, RGB(0x44, 0x44, 0x44));
    for (const char* n : {"red", "green", "blue", "white"})
      EXPECT_TRUE(def.GetColor(Wide(std::string("@color/") + n).c_str(), c)) << n;
    EXPECT_TRUE(def.GetStyle(L"_style.tipTxt"));
    EXPECT_TRUE(def.GetStyle(L"style.win.hline"));
    EXPECT_STREQ(def.GetObjDefAttr(L"combobox").attribute("btnSkin").value(), "skin.btn.combobox");
    EXPECT_STREQ(def.GetObjDefAttr(L"check").attribute("skin").value(), "skin.check");
    EXPECT_STREQ(def.GetObjDefAttr(L"div").attribute("sbSkin").value(), "skin.scrollbar");
    EXPECT_STREQ(def.GetObjDefAttr(L"window").attribute("colorText").value(), "@color/font_nm");
  }
}

}  // namespace
