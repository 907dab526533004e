// The controls that code finds in each layout: class, and the attributes
// (texts, ids, accelerators, ranges) that code and users rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackageFiles.h"

namespace {

// One control that code looks up by name. It gives the layout resource it lives in, the expected
// element name, and the attributes whose values must match exactly.
struct Control {
  const wchar_t* layout;
  const char* name;
  const char* cls;  // element name, any case; empty when the code does not care
  // pugixml reads a missing attribute as an empty string, so an expected "" also accepts an
  // attribute that is absent.
  std::vector<std::pair<const char*, const char*>> attrs;
};

// The same control name may appear in several layouts (btn_close, title_name); each entry is
// checked only against its own layout.
const std::vector<Control> kControls = {
    {L"XML_MAINWND", "part_caption", "part", {{"src", "layout:part_main_caption"}}},
    {L"XML_MAINWND", "btn_addFile", "imgbtn", {{"text", "添加文件"}}},
    {L"XML_MAINWND", "btn_addFolder", "imgbtn", {{"text", "添加文件夹"}}},
    {L"XML_MAINWND", "btn_empty", "imgbtn", {{"text", "清除列表"}}},
    {L"XML_MAINWND", "btn_start", "imgbtn", {{"text", "开始放大"}}},
    {L"XML_MAINWND", "tab_main", "tabctrl", {{"curSel", "0"}}},
    {L"XML_MAINWND", "part_bottom", "part", {{"src", "layout:part_main_bottom"}}},
    {L"XML_MAINWND", "bkgnd_hm", "window", {{"size", "0,0"}}},
    {L"DLG_HOMEPAGE", "btn_drop", "", {{"id", "2003"}, {"text", "点击添加文件，或拖拽文件到此处"}}},
    {L"PAGE_OPERATION", "text_filenum", "text", {}},
    {L"PAGE_OPERATION", "btn_listStyleChange", "imgbtn", {}},
    {L"PAGE_OPERATION", "tab_listStyle", "tabctrl", {{"curSel", "1"}}},
    {L"PAGE_OPERATION", "tv_thumb", "tileview", {}},
    {L"PAGE_OPERATION", "header_lv", "window", {{"pos", "0,[0,-0,[41"}}},
    {L"PAGE_OPERATION", "lv_list", "listview", {}},
    {L"PAGE_OPERATION", "bg_preview", "window", {{"size", "320,180"}}},
    {L"PAGE_OPERATION", "win_preview", "window", {}},
    {L"PAGE_OPERATION", "img_preview", "img", {}},
    {L"PAGE_OPERATION", "tab_operation", "tabctrl", {}},
    {L"PAGE_OPERATION", "img_tv_thumb", "img", {}},
    {L"PAGE_OPERATION", "text_tv_thumb", "", {{"text", "加载中..."}}},
    {L"PAGE_OPERATION", "btn_thumb_close", "imgbtn", {{"text", "删除"}}},
    {L"PAGE_OPERATION", "btn_remove", "imgbtn", {{"tip", "移除文件"}}},
    {L"PAGE_OPERATION_SET", "radio_art", "radio", {{"text", "插画"}, {"checked", "1"}}},
    {L"PAGE_OPERATION_SET", "radio_photo", "radio", {{"text", "照片"}}},
    {L"PAGE_OPERATION_SET", "com_noise", "combobox", {{"curSel", "0"}}},
    {L"PAGE_OPERATION_SET", "com_enlarge", "combobox", {{"curSel", "0"}}},
    {L"PAGE_OPERATION_SET", "edit_output", "edit", {{"readOnly", "1"}}},
    {L"PAGE_OPERATION_SET", "btn_selectOutpath", "button", {{"tip", "点击选择导出目录"}}},
    {L"PAGE_OPERATION_SET", "btn_openOutpath", "button", {{"tip", "点击打开导出目录"}}},
    {L"PART_MAIN_CAPTION", "img_head", "imgex", {}},
    {L"PART_MAIN_CAPTION", "btn_menu", "imgbtn", {}},
    {L"PART_MAIN_CAPTION", "btn_min", "imgbtn", {}},
    {L"PART_MAIN_CAPTION", "btn_restore", "imgbtn", {{"visible", "0"}}},
    {L"PART_MAIN_CAPTION", "btn_max", "imgbtn", {}},
    {L"PART_MAIN_CAPTION", "btn_close", "imgbtn", {{"tip", "关闭"}}},
    {L"PART_MAIN_BOTTOM", "btn_web", "imgbtn", {{"skin", "main.btn.web"}, {"pos", "20,10"}, {"size", "86,20"}, {"text", "官方网站"}}},
    {L"PART_MAIN_BOTTOM", "btn_customer", "imgbtn", {{"skin", "main.btn.customer"}, {"text", "在线客服"}}},
    {L"PART_MAIN_BOTTOM", "ui_ad", "wkeWebkit", {{"pos", "[50,1,-236,-1"}}},
    {L"PART_MAIN_BOTTOM", "btn_update", "imgbtn", {{"skin", "main.btn.update"}}},
    {L"PART_MAIN_BOTTOM", "version", "text", {{"font", "size:14"}}},
    {L"XML_LOADING", "gif_loading", "gifplayer", {{"skin", "_skin.gif.loading"}}},
    {L"XML_LOADING", "text_describe", "text", {{"text", "请稍候，正在努力加载中..."}}},
    {L"XML_LOADING", "btn_close", "imgbtn", {{"skin", "_skin.btn.loadDlg_close"}}},
    {L"XML_PROGRESS", "txt_title", "", {{"text", "文件处理进度"}}},
    {L"XML_PROGRESS", "btn_close", "", {{"id", "8"}}},
    {L"XML_PROGRESS", "win_single", "", {{"visible", "0"}}},
    {L"XML_PROGRESS", "txt_progress", "", {}},
    {L"XML_PROGRESS", "win_batch", "", {}},
    {L"XML_PROGRESS", "txt_batch", "", {{"text", "正在导出第"}}},
    {L"XML_PROGRESS", "txt_pos", "", {{"text", "1"}}},
    {L"XML_PROGRESS", "txt_all", "", {}},
    {L"XML_PROGRESS", "sliderbar_progress", "sliderbar", {{"min", "0"}, {"max", "100"}, {"value", "0"}, {"enable", "0"}}},
    {L"XML_PROGRESS", "btn_no", "", {{"id", "2"}, {"text", "取消"}}},
    {L"XML_OUTPUT", "title_name", "", {{"text", "提示"}}},
    {L"XML_OUTPUT", "btn_close", "", {{"id", "8"}}},
    {L"XML_OUTPUT", "img_skin", "", {{"size", "56,56"}, {"skin", "_skin.icon.success"}}},
    {L"XML_OUTPUT", "flush_str1", "", {{"text", "导出成功"}}},
    {L"XML_OUTPUT", "flush_str2", "", {}},
    {L"XML_OUTPUT", "btn_dir_ok", "", {{"id", "1"}, {"text", "前往导出文件位置"}, {"size", "120,25"}}},
    {L"XML_OUTPUT", "btn_dir_cancel", "", {{"id", "2"}, {"text", "取消"}, {"size", "60,25"}}},
    {L"XML_TIP", "title_name", "", {}},
    {L"XML_TIP", "btn_close", "imgbtn", {{"accel", "esc"}}},
    {L"XML_TIP", "win_txt", "window", {{"gravity", "center"}, {"padding", "30,0,30,0"}}},
    {L"XML_TIP", "img_tip", "img", {}},
    {L"XML_TIP", "win_padding", "window", {{"size", "9,9"}}},
    {L"XML_TIP", "wnd_tip", "window", {{"layout", "vbox"}}},
    {L"XML_TIP", "win_borderLeft", "window", {}},
    {L"XML_TIP", "btn_ok", "imgbtn", {{"size", "60,25"}, {"accel", "enter"}}},
    {L"XML_TIP", "win_borderRight", "window", {}},
    {L"XML_TIP", "btn_no", "imgbtn", {{"size", "60,25"}, {"accel", "n"}}},
    {L"XML_ABOUTUS", "title_name", "", {{"text", "关于我们"}}},
    {L"XML_ABOUTUS", "btn_close", "", {}},
    {L"XML_ABOUTUS", "version", "text", {}},
    {L"XML_ABOUTUS", "website", "link", {}},
    {L"XML_ABOUTUS", "customer", "link", {{"text", "点击联系客服"}}},
    {L"XML_ABOUTUS", "company", "text", {}},
};

// For each entry, the test loads the LAYOUT resource, finds the node by its name and compares its
// element name without regard to case, skipping that when the class is empty. Then it compares
// every listed attribute as exact text. The ASSERTs end the whole test at the first layout that
// fails to load or the first control that is missing, so later entries go unchecked in that run.
TEST(Layouts, HoldTheControlsTheCodeFinds) {
  for (const Control& c : kControls) {
    pugi::xml_document doc;
    ASSERT_TRUE(pkg::LoadXml(doc, L"LAYOUT", c.layout));
    // Label such as "XML_TIP/btn_ok", used in every failure message.
    const std::string where = pkg::Narrow(c.layout) + "/" + c.name;
    pugi::xml_node n = pkg::FindNamed(doc, c.name);
    ASSERT_TRUE(n) << where << " missing";
    if (*c.cls) {
      // Both sides are lowered, so "wkeWebkit" matches "wkewebkit".
      EXPECT_EQ(pkg::Lower(n.name()), pkg::Lower(c.cls)) << where;
    }
    for (const auto& [attr, value] : c.attrs) EXPECT_STREQ(n.attribute(attr).value(), value) << where << " " << attr;
  }
}

// Expected root attributes of a layout that defines its own host window.
struct Host {
  const wchar_t* layout;
  const char* title;
  int width, height;
};

// Each host layout must have a SOUI root with the given title, width and height, and a root child
// element. as_int reads a missing attribute as 0, and an expected empty title also accepts an
// absent one (XML_LOADING).
TEST(Layouts, HostWindowsHaveTheirSizesAndTitles) {
  const Host hosts[] = {{L"XML_MAINWND", "@string/title", 1020, 670}, {L"XML_LOADING", "", 1010, 660},
                        {L"XML_PROGRESS", "文件处理进度", 463, 204},    {L"XML_OUTPUT", "提示", 335, 265},
                        {L"XML_TIP", "提示", 340, 164},                 {L"XML_ABOUTUS", "关于我们", 460, 278},
                        {L"XML_FLOW", "悬浮球", 178, 80}};
  for (const Host& h : hosts) {
    pugi::xml_document doc;
    ASSERT_TRUE(pkg::LoadXml(doc, L"LAYOUT", h.layout));
    pugi::xml_node root = doc.document_element();
    const std::string where = pkg::Narrow(h.layout);
    EXPECT_STREQ(root.name(), "SOUI") << where;
    EXPECT_STREQ(root.attribute("title").value(), h.title) << where;
    EXPECT_EQ(root.attribute("width").as_int(), h.width) << where;
    EXPECT_EQ(root.attribute("height").as_int(), h.height) << where;
    EXPECT_TRUE(root.child("root")) << where;
  }
  pugi::xml_document main;
  ASSERT_TRUE(pkg::LoadXml(main, L"LAYOUT", L"XML_MAINWND"));
  pugi::xml_node root = main.document_element();
  // The main window's minimum size is the same 1020x670 as its starting size.
  EXPECT_STREQ(root.attribute("minsize").value(), "1020,670");
  EXPECT_STREQ(root.attribute("bigIcon").value(), "ICON_LOGO:32");
  EXPECT_STREQ(root.attribute("smallIcon").value(), "ICON_LOGO:16");
  EXPECT_STREQ(root.attribute("margin").value(), "10,10,10,10");
  EXPECT_STREQ(root.attribute("appMainWnd").value(), "1");
  EXPECT_STREQ(root.attribute("resize").value(), "1");
  // These layouts are pieces for inclusion into others, so their root is an include element rather
  // than SOUI.
  for (const wchar_t* part : {L"DLG_HOMEPAGE", L"PAGE_OPERATION", L"PAGE_OPERATION_SET", L"PART_MAIN_CAPTION",
                              L"PART_MAIN_BOTTOM"}) {
    pugi::xml_document doc;
    ASSERT_TRUE(pkg::LoadXml(doc, L"LAYOUT", part));
    EXPECT_STREQ(doc.document_element().name(), "include") << pkg::Narrow(part);
  }
}

// Lists of texts the code and the user rely on, in order.
std::vector<std::string> Texts(pugi::xml_node parent, const char* child) {
  std::vector<std::string> out;
  for (pugi::xpath_node x : parent.select_nodes((std::string(".//") + child).c_str()))
    out.push_back(x.node().attribute(std::string(child) == "page" ? "title" : "text").value());
  return out;
}

TEST(Layouts, PagesItemsAndColumnsComeInTheirOrder) {
  pugi::xml_document main, op, set;
  ASSERT_TRUE(pkg::LoadXml(main, L"LAYOUT", L"XML_MAINWND"));
  ASSERT_TRUE(pkg::LoadXml(op, L"LAYOUT", L"PAGE_OPERATION"));
  ASSERT_TRUE(pkg::LoadXml(set, L"LAYOUT", L"PAGE_OPERATION_SET"));
  using V = std::vector<std::string>;
  EXPECT_EQ(Texts(pkg::FindNamed(main, "tab_main"), "page"), (V{"首页", "操作页面"}));
  EXPECT_EQ(Texts(pkg::FindNamed(op, "tab_listStyle"), "page"), (V{"方块样式", "列表样式"}));
  EXPECT_EQ(Texts(pkg::FindNamed(op, "tab_operation"), "page"), (V{"放大降噪"}));
  // The spaces around each header text are part of the expected values.
  EXPECT_EQ(Texts(pkg::FindNamed(op, "header_lv"), "text"),
            (V{" 文件名称 ", " 尺寸（px） ", " 原大小 ", " 状态 ", " 操作 "}));
  EXPECT_EQ(Texts(pkg::FindNamed(set, "com_noise"), "item"), (V{"不降噪", "低", "中", "高", "最高"}));
  EXPECT_EQ(Texts(pkg::FindNamed(set, "com_enlarge"), "item"),
            (V{"不放大", "150%", "200%", "250%", "300%", "350%", "400%"}));

  // The tile and list templates fix the item sizes that each view lays out.
  pugi::xml_node tile = pkg::FindNamed(op, "tv_thumb").child("template");
  EXPECT_EQ(tile.attribute("itemWidth").as_int(), 130);
  EXPECT_EQ(tile.attribute("itemHeight").as_int(), 120);
  EXPECT_EQ(pkg::FindNamed(op, "lv_list").child("template").attribute("itemHeight").as_int(), 41);

  pugi::xml_document home;
  ASSERT_TRUE(pkg::LoadXml(home, L"LAYOUT", L"DLG_HOMEPAGE"));
  // find_node searches the whole document, so each id only has to appear somewhere in the homepage
  // layout.
  for (const char* id : {"2001", "2002", "2003"})
    EXPECT_TRUE(home.find_node([id](pugi::xml_node n) { return std::string(n.attribute("id").value()) == id; }))
        << id;
}

// Each menu resource must have the expected root element. The root's first child, if there is one,
// must not be an element, so the code supplies the menu items itself. A childless root gives a
// null node, which passes.
TEST(Layouts, MenusAreTemplatesWithoutItems) {
  const std::pair<const wchar_t*, const char*> menus[] = {
      {L"MENU", "menu"}, {L"XML_MENU_PAGE", "menuRoot"}, {L"MENU_TRAY", "menuRoot"}};
  for (const auto& [name, root] : menus) {
    pugi::xml_document doc;
    ASSERT_TRUE(pkg::LoadXml(doc, L"SMENU", name));
    EXPECT_STREQ(doc.document_element().name(), root) << pkg::Narrow(name);
    EXPECT_FALSE(doc.document_element().first_child().type() == pugi::node_element) << pkg::Narrow(name);
  }
  pugi::xml_document main;
  ASSERT_TRUE(pkg::LoadXml(main, L"SMENU", L"MENU"));
  // Look of the main menu: item skin, colours, 30-pixel items, margins, maximum width and font.
  pugi::xml_node m = main.document_element();
  EXPECT_STREQ(m.attribute("itemSkin").value(), "skin.menu");
  EXPECT_STREQ(m.attribute("colorBkgnd").value(), "#333333");
  EXPECT_STREQ(m.attribute("colorTextSel").value(), "#dd2421");
  EXPECT_EQ(m.attribute("itemHeight").as_int(), 30);
  EXPECT_EQ(m.attribute("iconMargin").as_int(), 4);
  EXPECT_EQ(m.attribute("textMargin").as_int(), 8);
  EXPECT_EQ(m.attribute("maxWidth").as_int(), 95);
  EXPECT_STREQ(m.attribute("font").value(), "size:14");
}

}  // namespace
