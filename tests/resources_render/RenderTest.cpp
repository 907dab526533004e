// Every layout of the UI package, created headless and painted, compared by
// region with the stored pictures in tests/resources_render/expected, and
// every text of a stored picture looked for in the fresh one.
// LUMIVEX_RENDER_OUT=<folder> writes the fresh pictures there, to look at
// them or to store them again after a deliberate change of the look.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ControlRegistration.h"
#include "app/NamedIds.h"
#include "app/SDlgTip.h"
#include "gdiplus/gdiplus.h"
#include "soui/SApp.h"
#include "soui/IRender.h"
#include "soui/SHostWnd.h"
#include "soui/SResProviderPE.h"
#include "soui/SwndContainerImpl.h"
#include "soui/controls/SAdapterBase.h"
#include "soui/controls/SComboBox.h"
#include "soui/controls/SListView.h"
#include "soui/controls/SMenu.h"
#include "soui/soui_testing.h"
#include "win32/driver.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kShoot = WM_USER + 71;

// Owner of a popup menu; once the menu's loop runs it points at an item,
// copies the menu's pixels and ends it.
class MenuOwner : public SOUI::SHostWnd {
 public:
  SOUI::SMenuBase* menu = nullptr;
  cairo_surface_t* shot = nullptr;
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD id = 0) override {
    if (uMsg != kShoot) return SOUI::SHostWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, id);
    HWND popup = menu->GetMenuWnd()->m_hWnd;
    if (wParam == 0) {
      // Over the second item; the shot waits until the move has been served.
      Win32DriverMouse(popup, WM_MOUSEMOVE, POINT{30, 1 + 30 + 15}, 0, 0);
      ::PostMessageW(m_hWnd, kShoot, 1, 0);
      return TRUE;
    }
    Win32DriverPaint(popup);
    shot = HeadlessCopyWindowSurface(popup);
    menu->EndMenu(0);
    return TRUE;
  }
  cairo_surface_t* Shoot(SOUI::SMenuBase& m) {
    menu = &m;
    ::PostMessageW(m_hWnd, kShoot, 0, 0);
    m.TrackPopupMenu(0, 100, 100, m_hWnd);
    return shot;
  }
};

// Rows or tiles of made-up pictures, filled as the program's adapters fill them.
class SampleAdapter : public SOUI::SAdapterBase {
 public:
  explicit SampleAdapter(int count) : count_(count) {}
  int getCount() override { return count_; }
  void getView(int position, SOUI::SWindow* item, pugi::xml_node xmlTemplate) override {
    if (item->GetChildrenCount() == 0) item->InitFromXml(xmlTemplate);
    const std::wstring name = L"picture_" + std::to_wstring(position + 1) + L".jpg";
    const std::pair<const wchar_t*, std::wstring> texts[] = {
        {L"txt_path", L"/home/user/Pictures/" + name}, {L"txt_dimensions", L"1920*1080"},
        {L"txt_size", L"1.2" + std::to_wstring(position % 10) + L"MB"}, {L"txt_state", position < 2 ? L"成功" : L"待处理"},
        {L"text_tv_thumb", name}};
    for (const auto& [child, text] : texts)
      if (SOUI::SWindow* w = item->FindChildByName(child)) w->SetWindowText(text.c_str());
  }

 private:
  int count_;
};

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }

const fs::path kExpected = fs::path(LUMIVEX_SOURCE_DIR) / "tests/resources_render/expected";

struct Region {
  const char* what;
  RECT area;
  double tolerance;  // mean difference per channel, 0..255
};

// Mean absolute difference per channel of two ARGB32 surfaces over a region.
double MeanDiff(cairo_surface_t* a, cairo_surface_t* b, RECT r) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
  double sum = 0;
  long n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left * 4; x < r.right * 4; ++x, ++n) sum += std::abs(int(pa[y * sa + x]) - int(pb[y * sb + x]));
  return n ? sum / n : 0;
}

// Pixels of a and b that differ by more than a faint edge in some channel.
bool Inked(const unsigned char* a, const unsigned char* b) {
  for (int c = 0; c < 4; ++c)
    if (std::abs(int(a[c]) - int(b[c])) > 40) return true;
  return false;
}

struct Surface {
  const unsigned char* data;
  int stride;
  const unsigned char* At(int x, int y) const { return data + y * stride + x * 4; }
};

Surface View(cairo_surface_t* s) {
  cairo_surface_flush(s);
  return {cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s)};
}

// The texts of a picture: boxes around the pixels where it differs from the
// same rendering without text, one box per line of text (glyphs closer than
// a few pixels side by side join).
std::vector<RECT> TextBoxes(cairo_surface_t* picture, cairo_surface_t* bare) {
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  const Surface p = View(picture), b = View(bare);
  std::vector<char> seen(size_t(w) * h, 0);
  std::vector<RECT> boxes;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (seen[size_t(y) * w + x] || !Inked(p.At(x, y), b.At(x, y))) continue;
      RECT box{x, y, x + 1, y + 1};
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[size_t(y) * w + x] = 1;
      while (!todo.empty()) {
        auto [cx, cy] = todo.back();
        todo.pop_back();
        box = RECT{std::min<LONG>(box.left, cx), std::min<LONG>(box.top, cy), std::max<LONG>(box.right, cx + 1),
                   std::max<LONG>(box.bottom, cy + 1)};
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny) * w + nx]) continue;
            if (!Inked(p.At(nx, ny), b.At(nx, ny))) continue;
            seen[size_t(ny) * w + nx] = 1;
            todo.push_back({nx, ny});
          }
      }
      boxes.push_back(box);
    }
  }
  // Glyphs of one line: overlapping by half their height, at most 8 pixels apart.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < boxes.size() && !joined; ++i)
      for (size_t j = i + 1; j < boxes.size() && !joined; ++j) {
        RECT& a = boxes[i];
        const RECT& c = boxes[j];
        const LONG overlap = std::min(a.bottom, c.bottom) - std::max(a.top, c.top);
        const LONG gap = std::max(a.left, c.left) - std::min(a.right, c.right);
        if (overlap * 2 < std::min(a.bottom - a.top, c.bottom - c.top) || gap > 8) continue;
        a = RECT{std::min(a.left, c.left), std::min(a.top, c.top), std::max(a.right, c.right),
                 std::max(a.bottom, c.bottom)};
        boxes.erase(boxes.begin() + j);
        joined = true;
      }
  }
  // A speck is no text; the rest get a margin for glyphs that sit a little apart.
  std::vector<RECT> texts;
  for (const RECT& r : boxes)
    if ((r.right - r.left) * (r.bottom - r.top) >= 12)
      texts.push_back(RECT{std::max<LONG>(0, r.left - 2), std::max<LONG>(0, r.top - 2), std::min<LONG>(w, r.right + 2),
                           std::min<LONG>(h, r.bottom + 2)});
  return texts;
}

// How many pixels of the box the text put there.
int InkIn(cairo_surface_t* picture, cairo_surface_t* bare, const RECT& r) {
  const Surface p = View(picture), b = View(bare);
  int ink = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ink += Inked(p.At(x, y), b.At(x, y));
  return ink;
}

class PackageRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Win32StartHeadlessDriver();
    SOUI::IRenderFactory* rf = nullptr;
    SOUI::CreateRenderFactory(&rf);
    app_ = new SOUI::SApplication(rf, nullptr);
    rf->Release();
    app_->InitXmlNamedID(app::kNamedIds, app::kNamedIdCount, TRUE);
    // The program never starts the picture library, so its GIF skin stays
    // empty there; here it is started to see the animation in its place.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
    // The program's own classes, as start-up registers them (without the web
    // engine), before the package loads its skins.
    app::RegisterOwnClasses(app_->GetFactoryMgr(), nullptr);
    auto* pe = new SOUI::SResProviderPE;
    pe->Init(nullptr, 0);
    app_->AddResProvider(pe, L"uidef:xml_init");
    pe->Release();
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
    Gdiplus::GdiplusShutdown(gdiplus_);
    Win32UseDriver(nullptr);
  }

  // A host window on the layout, shown; its pixels as a new surface.
  static cairo_surface_t* RenderHost(const wchar_t* layout) {
    SOUI::SHostWnd host(layout);
    if (!host.Create(nullptr)) return nullptr;
    host.ShowWindow(SW_SHOWNOACTIVATE);
    cairo_surface_t* shot = HeadlessCopyWindowSurface(host.m_hWnd);
    host.DestroyWindow();
    return shot;
  }

  // A sub-layout (an <include> document) laid out in a plain window of the given size.
  static cairo_surface_t* RenderInclude(const wchar_t* layout, int width, int height) {
    pugi::xml_document doc;
    if (!app_->LoadXmlDocument(doc, layout, L"LAYOUT")) return nullptr;
    return RenderNode(doc.child("include"), width, height, nullptr);
  }

  // The children of node in a window of the given size that takes node's own
  // attributes (as an item template gives them to its item); prepare may set texts.
  static cairo_surface_t* RenderNode(pugi::xml_node node, int width, int height,
                                     const std::function<void(SOUI::SWindow*)>& prepare) {
    SOUI::SwndContainerImpl container;
    auto* root = new SOUI::SWindow();
    container.SetRoot(root);
    root->Release();
    root->SetAttribute(L"colorBkgnd", L"#FFFFFF", TRUE);
    for (pugi::xml_attribute a : node.attributes()) {
      const std::wstring name = Wide(a.name()), value = Wide(a.value());
      root->SetAttribute(name.c_str(), value.c_str(), TRUE);
    }
    // Classes that are not registered are left out; the rest is still drawn.
    root->CreateChildren(node);
    if (prepare) prepare(root);
    root->Move(RECT{0, 0, width, height});
    const fs::path png = fs::temp_directory_path() / ("lumivex_part_" + std::to_string(::getpid()) + ".png");
    const bool ok = SOUI::RenderWindowToPng(container, png.c_str()) == S_OK;
    container.SetRoot(nullptr);
    cairo_surface_t* shot = ok ? cairo_image_surface_create_from_png(png.c_str()) : nullptr;
    fs::remove(png);
    return shot;
  }

  using Render = std::function<cairo_surface_t*()>;

  // Renders twice, with and without text, and compares the rendering with its
  // stored picture region by region. Then each text of the stored picture must
  // have about as much ink in the rendering: glyphs may differ a little
  // between font versions, a missing or invisible text leaves none.
  static void Check(const Render& render, const std::string& file, std::initializer_list<Region> regions) {
    cairo_surface_t* shot = render();
    SOUI::SetRenderTextHidden(true);
    cairo_surface_t* bareShot = render();
    SOUI::SetRenderTextHidden(false);
    ASSERT_NE(shot, nullptr) << file;
    ASSERT_NE(bareShot, nullptr) << file;
    if (const char* out = std::getenv("LUMIVEX_RENDER_OUT")) {
      fs::create_directories(out);
      cairo_surface_write_to_png(shot, (fs::path(out) / file).c_str());
    }
    cairo_surface_t* want = cairo_image_surface_create_from_png((kExpected / file).c_str());
    ASSERT_EQ(cairo_surface_status(want), CAIRO_STATUS_SUCCESS) << file;
    // All as ARGB32 of the same size.
    ASSERT_EQ(cairo_image_surface_get_width(shot), cairo_image_surface_get_width(want)) << file;
    ASSERT_EQ(cairo_image_surface_get_height(shot), cairo_image_surface_get_height(want)) << file;
    cairo_surface_t* a = ToArgb(shot);
    cairo_surface_t* b = ToArgb(want);
    cairo_surface_t* bare = ToArgb(bareShot);
    for (const Region& r : regions) EXPECT_LE(MeanDiff(a, b, r.area), r.tolerance) << file << ": " << r.what;
    for (const RECT& text : TextBoxes(b, bare)) {
      const int expected = InkIn(b, bare, text), got = InkIn(a, bare, text);
      EXPECT_TRUE(got * 2 >= expected && got <= expected * 2)
          << file << ": at " << text.left << "," << text.top << "-" << text.right << "," << text.bottom
          << " the stored picture has " << expected << " pixels of text ink, the rendering " << got;
    }
    for (cairo_surface_t* s : {a, b, bare, want, shot, bareShot}) cairo_surface_destroy(s);
  }

  static cairo_surface_t* ToArgb(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
  }

  static SOUI::SApplication* app_;
  static ULONG_PTR gdiplus_;
};

SOUI::SApplication* PackageRender::app_ = nullptr;
ULONG_PTR PackageRender::gdiplus_ = 0;

// The text check stands on the switch: hidden text must leave the title out.
TEST_F(PackageRender, HiddenTextLeavesOnlyTheTextOut) {
  cairo_surface_t* shot = RenderInclude(L"PART_MAIN_CAPTION", 1000, 50);
  SOUI::SetRenderTextHidden(true);
  cairo_surface_t* bare = RenderInclude(L"PART_MAIN_CAPTION", 1000, 50);
  SOUI::SetRenderTextHidden(false);
  ASSERT_TRUE(shot && bare);
  const std::vector<RECT> texts = TextBoxes(shot, bare);
  ASSERT_EQ(texts.size(), 1u);  // the title, and nothing else
  EXPECT_LT(texts[0].left, 400);
  EXPECT_GT(InkIn(shot, bare, texts[0]), 100);
  cairo_surface_destroy(shot);
  cairo_surface_destroy(bare);
}

// Regions are compared loosely where they hold text (glyphs differ between
// font versions); the texts themselves are checked by their ink. The bottom
// bar's advertising view is compared as the empty banner it is without the
// web engine (the toolkit drops a view that cannot be made).
TEST_F(PackageRender, MainWindowAndHomePage) {
  Check([] { return RenderHost(L"LAYOUT:XML_MAINWND"); }, "main.png",
        {{"shadow border, top", {0, 0, 1020, 10}, 1.0}, {"shadow border, left", {0, 0, 10, 670}, 1.0},
         {"caption part's window buttons", {850, 19, 1010, 51}, 2.0},
         {"caption part's head image (the logo)", {25, 21, 54, 50}, 2.0},
         {"bottom part's links", {30, 630, 310, 650}, 12.0},
         {"bottom part's advertising banner, empty without the engine", {302, 621, 774, 659}, 1.0},
         {"bottom part's update button and version", {892, 629, 1010, 651}, 12.0}});
  Check([] { return RenderInclude(L"DLG_HOMEPAGE", 1000, 494); }, "home.png",
        {{"drop area frame", {260, 87, 740, 120}, 2.0},
         {"drop area icon", {440, 170, 560, 246}, 2.0},
         {"drop area text", {260, 260, 740, 320}, 12.0}});
}

TEST_F(PackageRender, CaptionAndBottomBars) {
  Check([] { return RenderInclude(L"PART_MAIN_CAPTION", 1000, 50); }, "caption.png",
        {{"window buttons", {830, 9, 990, 41}, 2.0}, {"head image (the logo)", {15, 11, 44, 40}, 2.0},
         {"title", {54, 0, 400, 50}, 12.0}});
  Check([] { return RenderInclude(L"PART_MAIN_BOTTOM", 1000, 40); }, "bottom.png",
        {{"links", {20, 10, 300, 30}, 12.0}, {"update and version", {882, 9, 1000, 31}, 12.0},
         {"advertising banner, empty without the engine", {292, 1, 764, 39}, 1.0}});
}

TEST_F(PackageRender, OperationPage) {
  Check([] { return RenderInclude(L"PAGE_OPERATION", 1000, 495); }, "operation.png",
        {{"list header", {0, 44, 659, 86}, 12.0}, {"preview frame", {670, 10, 990, 190}, 2.0},
         {"settings", {670, 200, 990, 480}, 12.0}});
}

TEST_F(PackageRender, ListRowAndTileTemplatesWithContent) {
  pugi::xml_document doc;
  ASSERT_TRUE(app_->LoadXmlDocument(doc, L"PAGE_OPERATION", L"LAYOUT"));
  auto templateOf = [&](const char* view) {
    return doc.find_node([view](pugi::xml_node n) { return std::string(n.attribute("name").value()) == view; })
        .child("template");
  };
  Check([&] {
    return RenderNode(templateOf("lv_list"), 659, 41, [](SOUI::SWindow* row) {
      const std::pair<const wchar_t*, const wchar_t*> texts[] = {
          {L"txt_path", L"/home/user/Pictures/holiday_2024_beach_sunset_panorama_final.jpg"},
          {L"txt_dimensions", L"1920*1080"},
          {L"txt_size", L"2.41MB"},
          {L"txt_state", L"待处理"}};
      for (const auto& [name, text] : texts)
        if (SOUI::SWindow* w = row->FindChildByName(name)) w->SetWindowText(text);
    });
  }, "list_row.png", {{"row texts", {0, 0, 599, 40}, 12.0}, {"remove button", {600, 0, 659, 41}, 2.0}});
  Check([&] {
    return RenderNode(templateOf("tv_thumb"), 130, 120, [](SOUI::SWindow* tile) {
      if (SOUI::SWindow* w = tile->FindChildByName(L"text_tv_thumb")) w->SetWindowText(L"sunset.jpg");
      if (SOUI::SWindow* w = tile->FindChildByName(L"win_tv_thumb")) w->SetVisible(TRUE);
    });
  }, "tile.png", {{"tile with its overlay", {0, 0, 130, 120}, 12.0}});
}

// The message box as its code lays it out: two lines, an icon, both buttons.
TEST_F(PackageRender, MessageBoxWithTwoLinesAndAnIcon) {
  Check([]() -> cairo_surface_t* {
    SOUI::SDlgTip box(L"提示", L"当前有图片正在处理，", L"是否停止？", L"skin.icon.success", L"确定", L"取消");
    if (!box.Create(nullptr) || box.SendMessage(WM_INITDIALOG) != 1) return nullptr;
    box.ShowWindow(SW_SHOWNOACTIVATE);
    cairo_surface_t* shot = HeadlessCopyWindowSurface(box.m_hWnd);
    box.DestroyWindow();
    return shot;
  }, "tip_two_lines.png", {{"icon", {30, 69, 89, 128}, 4.0}, {"texts and buttons", {0, 130, 340, 271}, 12.0}});
}

// The menu templates with the items their code adds, the second item hot.
TEST_F(PackageRender, Menus) {
  MenuOwner owner;
  ASSERT_NE(owner.Create(nullptr, 0, 0, 400, 400), nullptr);
  SOUI::SMenu main;
  ASSERT_TRUE(main.LoadMenu(L"SMENU:menu"));
  for (const auto& [id, text] : {std::pair{1, L"软件教程"}, {4, L"检查更新"}, {3, L"问题反馈"}, {6, L"关于我们"}})
    main.AppendMenu(MF_STRING, id, text);
  Check([&] { return owner.Shoot(main); }, "menu_main.png", {{"items", {0, 0, 78, 122}, 12.0}});

  SOUI::SMenuEx ball;
  ASSERT_TRUE(ball.LoadMenu(L"SMENU:XML_MENU_PAGE"));
  ball.AppendMenu(MF_STRING, 41, L"隐藏悬浮球", 0);
  ball.AppendMenu(MF_STRING, 42, L"打开主界面", 1);
  ball.AppendMenu(MF_STRING, 43, L"退出程序", 2);
  Check([&] { return owner.Shoot(ball); }, "menu_ball.png", {{"items", {0, 0, 120, 92}, 12.0}});

  SOUI::SMenuEx tray;
  ASSERT_TRUE(tray.LoadMenu(L"SMENU:menu_tray"));
  tray.AppendMenu(MF_BYPOSITION, 42, L"打开主界面");
  tray.AppendMenu(MF_BYPOSITION, 43, L"退出程序");
  Check([&] { return owner.Shoot(tray); }, "menu_tray.png", {{"items", {0, 0, 120, 62}, 12.0}});
  owner.DestroyWindow();
}

// The enlargement list dropped down from the settings panel, its third item hot.
TEST_F(PackageRender, ComboBoxList) {
  SOUI::SHostWnd host;
  ASSERT_NE(host.Create(nullptr, 0, 0, 320, 200), nullptr);
  pugi::xml_document doc;
  ASSERT_TRUE(app_->LoadXmlDocument(doc, L"PAGE_OPERATION_SET", L"LAYOUT"));
  host.GetRoot()->CreateChildren(doc.child("include"));
  host.GetRoot()->Move(RECT{0, 0, 320, 200});
  host.ShowWindow(SW_SHOWNOACTIVATE);
  auto* combo = host.FindChildByName2<SOUI::SComboBox>(L"com_enlarge");
  ASSERT_NE(combo, nullptr);
  Check([&]() -> cairo_surface_t* {
    combo->DropDown();
    if (!combo->GetDropDownWnd()) return nullptr;
    HWND list = combo->GetDropDownWnd()->m_hWnd;
    Win32DriverMouse(list, WM_MOUSEMOVE, POINT{40, 2 * 30 + 15}, 0, 0);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    Win32DriverPaint(list);
    cairo_surface_t* shot = HeadlessCopyWindowSurface(list);
    combo->CloseUp();
    return shot;
  }, "combo_list.png", {{"items", {0, 0, 100, 212}, 12.0}});
  host.DestroyWindow();
}

// The list page full of pictures: rows under the header with the scroll bar,
// then the same as tiles.
TEST_F(PackageRender, OperationPageWithPictures) {
  SOUI::SHostWnd host;
  ASSERT_NE(host.Create(nullptr, 0, 0, 1000, 494), nullptr);
  pugi::xml_document doc;
  ASSERT_TRUE(app_->LoadXmlDocument(doc, L"PAGE_OPERATION", L"LAYOUT"));
  host.GetRoot()->SetAttribute(L"colorBkgnd", L"#FFFFFF", TRUE);
  host.GetRoot()->CreateChildren(doc.child("include"));
  host.GetRoot()->Move(RECT{0, 0, 1000, 494});
  auto* list = host.FindChildByName2<SOUI::SListView>(L"lv_list");
  auto* tiles = host.FindChildByName2<SOUI::STileView>(L"tv_thumb");
  ASSERT_TRUE(list && tiles);
  auto* rows = new SampleAdapter(20);
  list->SetAdapter(rows);
  rows->Release();
  auto* grid = new SampleAdapter(20);
  tiles->SetAdapter(grid);
  grid->Release();
  // The header stops short of the list's scroll bar, as the main window sets it.
  host.FindChildByName(L"header_lv")->SetAttribute(L"pos", L"0,[0,-16,[41", FALSE);
  host.ShowWindow(SW_SHOWNOACTIVATE);
  auto repainted = [&] {
    host.GetRoot()->Invalidate();
    Win32DriverPaint(host.m_hWnd);
    return HeadlessCopyWindowSurface(host.m_hWnd);
  };
  Check(repainted, "operation_rows.png",
        {{"header and rows", {0, 44, 643, 494}, 12.0}, {"scroll bar", {643, 86, 659, 494}, 2.0}});
  host.FindChildByName(L"tab_listStyle")->SetAttribute(L"curSel", L"0", FALSE);
  Check(repainted, "operation_tiles.png", {{"tiles", {0, 44, 659, 494}, 12.0}});
  host.DestroyWindow();
}

TEST_F(PackageRender, Dialogs) {
  Check([] { return RenderHost(L"LAYOUT:XML_TIP"); }, "tip.png",
        {{"caption", {0, 0, 340, 42}, 12.0}, {"buttons", {0, 111, 340, 164}, 12.0}});
  Check([] { return RenderHost(L"LAYOUT:XML_OUTPUT"); }, "output.png",
        {{"caption", {0, 0, 335, 42}, 12.0}, {"success icon", {130, 60, 205, 130}, 2.0},
         {"texts and buttons", {0, 130, 335, 265}, 12.0}});
  Check([] { return RenderHost(L"LAYOUT:XML_PROGRESS"); }, "progress.png",
        {{"caption", {0, 0, 463, 42}, 12.0}, {"progress", {0, 42, 463, 204}, 12.0}});
  Check([] { return RenderHost(L"LAYOUT:XML_ABOUTUS"); }, "about.png", {{"whole", {0, 0, 460, 278}, 12.0}});
  Check([] { return RenderHost(L"LAYOUT:XML_LOADING"); }, "loading.png",
        {{"clear corner", {0, 0, 300, 200}, 1.0}, {"animation", {469, 240, 541, 312}, 4.0},
         {"text and close button", {300, 312, 710, 420}, 12.0}});
  Check([] { return RenderHost(L"LAYOUT:XML_FLOW"); }, "flow.png", {{"ball", {0, 0, 178, 80}, 1.0}});
}

}  // namespace
