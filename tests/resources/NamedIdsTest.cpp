// The named-id table against the names of the layouts.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "PackageFiles.h"
#include "app/NamedIds.h"
#include "soui/SNamedID.h"

namespace {

// Every name the code finds controls by, in table order.
const wchar_t* const kExpectedNames[] = {
    L"_name_start", L"bg_preview", L"bkgnd_hm", L"btn_addFile", L"btn_addFolder", L"btn_close",
    L"btn_customer", L"btn_dir_cancel", L"btn_dir_ok", L"btn_drop", L"btn_empty", L"btn_listStyleChange",
    L"btn_max", L"btn_menu", L"btn_min", L"btn_no", L"btn_ok", L"btn_openOutpath", L"btn_remove",
    L"btn_restore", L"btn_selectOutpath", L"btn_start", L"btn_thumb_close", L"btn_update", L"btn_web",
    L"com_enlarge", L"com_noise", L"company", L"customer", L"edit_output", L"flush_str1", L"flush_str2",
    L"gif_loading", L"header_lv", L"img_head", L"img_preview", L"img_skin", L"img_tip", L"img_tv_thumb",
    L"lv_list", L"part_bottom", L"part_caption", L"radio_art", L"radio_photo", L"sliderbar_progress",
    L"tab_listStyle", L"tab_main", L"tab_operation", L"text_describe", L"text_filenum", L"text_tv_thumb",
    L"title_name", L"tv_thumb", L"txt_all", L"txt_batch", L"txt_dimensions", L"txt_path", L"txt_pos",
    L"txt_progress", L"txt_size", L"txt_state", L"txt_title", L"ui_ad", L"version", L"website",
    L"win_alltext", L"win_batch", L"win_borderLeft", L"win_borderRight", L"win_name", L"win_padding",
    L"win_preview", L"win_single", L"win_tv_thumb", L"win_tv_thumb2", L"win_txt", L"wnd_tip"};

// Names whose ids are pinned instead of handed out in sequence. Every other name must get an id of
// 65536 or more, and the free sequence counts on from _name_start's 65535.
const std::map<std::wstring, int> kFixedIds = {
    {L"_name_start", 65535}, {L"btn_dir_ok", 1}, {L"btn_dir_cancel", 2}, {L"btn_drop", 2003}};

// Named elements of every layout, in package order, first occurrences only.
std::vector<std::wstring> LayoutNamesInOrder() {
  // names keeps first-seen order, and seen drops the repeats, so a control named in two layouts
  // counts once, at its first place.
  std::vector<std::wstring> names;
  std::set<std::wstring> seen;
  for (const auto& layout : pkg::kLayouts) {
    pugi::xml_document doc;
    // A layout that does not parse is skipped here; LoadXml has already failed the calling test
    // for it.
    if (!pkg::LoadXml(doc, L"LAYOUT", layout)) continue;
    pugi::xml_node root = doc.document_element();
    for (pugi::xpath_node x : root.select_nodes(".//*[@name]")) {
      std::wstring name = pkg::Wide(x.node().attribute("name").value());
      // insert(...).second is true only the first time a name is seen.
      if (seen.insert(name).second) names.push_back(name);
    }
  }
  return names;
}

// Checks the shape of the generated table on its own, without reading any layout.
TEST(NamedIds, TableHoldsTheExpectedNamesSortedWithUniqueIds) {
  const int count = app::kNamedIdCount;
  // The count must match the expected list before indexing both by i.
  ASSERT_EQ(count, static_cast<int>(std::size(kExpectedNames)));
  std::set<int> ids;
  for (int i = 0; i < count; ++i) {
    const SOUI::SNamedID& e = app::kNamedIds[i];
    EXPECT_STREQ(e.name, kExpectedNames[i]);
    // Every name must stay shorter than 52 characters.
    EXPECT_LT(std::wcslen(e.name), 52u);
    if (i > 0) {
      // Strictly ascending by wcscmp, which also rules out a name appearing twice; the lookup
      // table is initialised as sorted in the tests below.
      EXPECT_LT(std::wcscmp(app::kNamedIds[i - 1].name, e.name), 0) << "not sorted at " << i;
    }
    // A second entry with an id already seen fails here.
    EXPECT_TRUE(ids.insert(e.id).second) << "id " << e.id << " twice";
    auto fixed = kFixedIds.find(e.name);
    if (fixed != kFixedIds.end()) {
      EXPECT_EQ(e.id, fixed->second) << pkg::Narrow(e.name);
    } else {
      // Any name that is not pinned must lie above _name_start's 65535.
      EXPECT_GE(e.id, 65536) << pkg::Narrow(e.name);
    }
  }
  EXPECT_STREQ(app::kNamedIds[0].name, L"_name_start");
}

TEST(NamedIds, FreeIdsFollowTheFirstOccurrenceAcrossTheLayouts) {
  const std::vector<std::wstring> order = LayoutNamesInOrder();
  std::set<std::wstring> inLayouts(order.begin(), order.end());
  std::set<std::wstring> inTable;
  // Starts at 1 to leave out _name_start, which no layout holds, so both sets are compared as
  // control names only.
  for (int i = 1; i < app::kNamedIdCount; ++i) inTable.insert(app::kNamedIds[i].name);
  EXPECT_EQ(inLayouts, inTable) << "every named control has an entry and every entry a control";

  SOUI::SNamedIDTable table;
  table.Init(app::kNamedIds, app::kNamedIdCount, TRUE);
  // The first free name in layout order must get 65536, the next 65537, and so on. Pinned names
  // neither take a number nor move last.
  int last = 65535;
  for (const auto& name : order) {
    int id = table.Name2ID(name.c_str());
    // A pinned name such as btn_drop (2003) is skipped before the check, so last stays where it
    // was.
    if (kFixedIds.count(name)) continue;
    EXPECT_EQ(id, last + 1) << pkg::Narrow(name);
    last = id;
  }
}

TEST(NamedIds, SortedLookupAndNameRecord) {
  SOUI::SNamedIDTable table;
  table.Init(app::kNamedIds, app::kNamedIdCount, TRUE);
  EXPECT_EQ(table.Name2ID(L"btn_dir_ok"), 1);
  EXPECT_EQ(table.Name2ID(L"btn_dir_cancel"), 2);
  EXPECT_EQ(table.Name2ID(L"btn_drop"), 2003);
  // A name that is not in the table yields 0, which the source scan below treats as "no id".
  EXPECT_EQ(table.Name2ID(L"no_such_control"), 0);
  for (int i = 0; i < app::kNamedIdCount; ++i)
    EXPECT_EQ(table.Name2ID(app::kNamedIds[i].name), app::kNamedIds[i].id) << i;

  // The record points at the table's own texts, in table order.
  const auto* record = reinterpret_cast<const wchar_t* const*>(&app::R.name);
  // R.name is checked to be exactly one pointer per table entry, so it can be read as a flat array
  // of pointers.
  ASSERT_EQ(sizeof(app::R.name), sizeof(const wchar_t*) * app::kNamedIdCount);
  // The pointers are compared rather than the texts, so each field must point at the table's own
  // string, in table order.
  for (int i = 0; i < app::kNamedIdCount; ++i) EXPECT_EQ(record[i], app::kNamedIds[i].name) << i;
  EXPECT_STREQ(app::R.name.btn_close, L"btn_close");
  EXPECT_STREQ(app::R.name.wnd_tip, L"wnd_tip");
}

// Every way the code names a control: a lookup, an event map's entry, a
// test of an event's sender, the main window's name-to-action table, an
// adapter's text setter.
struct ControlNaming {
  // Label used to count matches per way and to tag failure messages.
  const char* what;
  std::regex pattern;  // group 1 is the name
};

// Each pattern captures only the quoted wide-string name. For example,
// FindChildByName2<SOUI::SComboBox>(L"com_enlarge") yields com_enlarge, and {L"btn_close", [](...)
// yields btn_close.
const ControlNaming kControlNamings[] = {
    {"FindChildByName", std::regex(R"re(FindChildByName2?(?:<[A-Za-z_:]+>)?\(L"([^"]+)")re")},
    {"event map", std::regex(R"re(EVENT_NAME_[A-Z_]+\(\s*L"([^"]+)")re")},
    {"NameIs", std::regex(R"re(NameIs\(\s*[A-Za-z_]+\s*,\s*L"([^"]+)")re")},
    {"name-to-action table", std::regex(R"re(\{\s*L"([^"]+)"\s*,\s*\[\]\s*\()re")},
    {"adapter SetText", std::regex(R"re(SetText\(\s*[A-Za-z_]+\s*,\s*L"([^"]+)")re")},
};

// The program's own sources name layouts, menus and controls by text; a
// misspelt or vanished name would only show when that window opens.
TEST(NamedIds, EveryNameTheCodeUsesIsInTheTableAndItsLayouts) {
  namespace fs = std::filesystem;
  // Matches L"layout:NAME" or L"smenu:NAME" in any case. Group 1 is passed to Has as the type and
  // group 2 as the name.
  const std::regex resourceRef(R"re(L"(layout|smenu):([A-Za-z0-9_]+)")re", std::regex::icase);
  const std::vector<std::wstring> layoutNames = LayoutNamesInOrder();
  const std::set<std::wstring> inLayouts(layoutNames.begin(), layoutNames.end());
  SOUI::SNamedIDTable table;
  table.Init(app::kNamedIds, app::kNamedIdCount, TRUE);
  // resources counts every layout or menu reference found; named counts matches per naming way.
  int resources = 0;
  std::map<std::string, int> named;
  // Only the app and controls folders under the source directory are scanned, recursively.
  for (const char* area : {"app", "controls"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(LUMIVEX_SOURCE_DIR) / area)) {
      const std::string ext = entry.path().extension().string();
      // Directories and files other than .cpp and .h are skipped.
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      const std::string file = entry.path().filename().string();
      // ++resources runs once per match, next to ++it.
      for (std::sregex_iterator it(source.begin(), source.end(), resourceRef), end; it != end; ++it, ++resources)
        EXPECT_TRUE(pkg::Has(pkg::Wide((*it)[1].str()), pkg::Wide((*it)[2].str())))
            << file << " names " << it->str();
      for (const ControlNaming& naming : kControlNamings) {
        for (std::sregex_iterator it(source.begin(), source.end(), naming.pattern), end; it != end; ++it) {
          ++named[naming.what];
          const std::wstring name = pkg::Wide((*it)[1].str());
          // A name in the code needs both an id in the table and a control in some layout; either
          // check alone would miss a half-removed control.
          EXPECT_NE(table.Name2ID(name.c_str()), 0)
              << file << " (" << naming.what << ") names " << (*it)[1] << ", which has no id";
          EXPECT_TRUE(inLayouts.count(name))
              << file << " (" << naming.what << ") names " << (*it)[1] << ", which no layout holds";
        }
      }
    }
  }
  // At least one resource reference must be found, or the check above has checked nothing.
  EXPECT_GE(resources, 1);
  // Each way is in use; a pattern that stops matching would check nothing.
  for (const ControlNaming& naming : kControlNamings) EXPECT_GE(named[naming.what], 1) << naming.what;
  // FindChildByName, the commonest way, must match at least ten times.
  EXPECT_GE(named["FindChildByName"], 10);
}

}  // namespace
