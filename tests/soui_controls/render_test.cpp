// One rendered picture per control family, compared by region with the
// stored pictures (text only roughly: glyphs differ between font versions).
// SOUI_CONTROLS_UPDATE=1 writes the stored pictures afresh.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "controls_fixture.h"
#include "soui/IBitmap.h"
#include "soui/controls/SListView.h"

using namespace SOUI;
namespace fs = std::filesystem;

namespace {

// Serves 30 rows and gives each row's txt_name its own file-like label.
class NameAdapter : public SAdapterBase {
 public:
  int getCount() override { return 30; }
  void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) override {
    if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate);
    pItem->FindChildByName(L"txt_name")->SetWindowText((L"picture_" + std::to_wstring(position) + L".png").c_str());
  }
};

// Paints one window's subtree into a picture of its size.
SAutoRefPtr<IBitmap> Render(SApplication* app, SWindow* wnd) {
  // The rectangle is in root coordinates. Moving the viewport origin by (-left, -top) makes the
  // subtree draw at (0, 0) of a target exactly its size. If the target cannot be created, an empty
  // pointer is returned.
  const RECT rc = wnd->GetWindowRect();
  IRenderTarget* rt = nullptr;
  SAutoRefPtr<IBitmap> out;
  if (!app->GetRenderFactory()->CreateRenderTarget(&rt, rc.right - rc.left, rc.bottom - rc.top)) return out;
  rt->SetViewportOrg(POINT{-rc.left, -rc.top});
  wnd->PaintTree(rt, rc);
  out = rt->GetCurrentBitmap();
  rt->Release();
  return out;
}

struct Region {
  RECT area;  // in the family's own coordinates
  // The largest RegionDiff accepted for `area`. The large values sit on areas that hold text,
  // where glyph differences are expected.
  double tolerance;
};

TEST_F(ControlsFixture, EachFamilyRendersLikeItsStoredPicture) {
  Load(L"xml_gallery", RECT{0, 0, 420, 370});
  auto* adapter = new NameAdapter;
  auto* list = Find<SListView>(L"g_list");
  list->SetAdapter(adapter);
  adapter->Release();
  // The selection, the 15-pixel scroll and the edit's focus put those states into the pictures.
  // UpdateLayout then settles positions before anything is painted.
  list->SetSel(1);
  list->SetScrollPos(TRUE, 15);
  Find<SWindow>(L"g_edit")->SSendMessage(WM_SETFOCUS);
  container.UpdateLayout();

  const struct {
    const char* family;
    std::vector<Region> regions;
  } families[] = {
      {"text", {{{0, 0, 200, 80}, 10.0}, {{0, 76, 200, 80}, 0.5}}},
      {"buttons", {{{8, 8, 88, 36}, 8.0}, {{8, 40, 48, 58}, 0.5}, {{60, 40, 100, 58}, 0.5}, {{96, 8, 100, 36}, 1.0}}},
      {"check", {{{8, 8, 24, 28}, 1.0}, {{108, 8, 124, 28}, 2.0}, {{8, 32, 24, 52}, 2.0}, {{0, 0, 200, 60}, 8.0}}},
      {"slider", {{{0, 0, 200, 60}, 1.5}}},
      {"edit", {{{8, 8, 192, 34}, 10.0}, {{100, 38, 120, 58}, 2.0}}},
      {"tab", {{{0, 28, 200, 120}, 0.5}, {{0, 0, 200, 28}, 10.0}}},
      {"list", {{{188, 0, 200, 160}, 1.0}, {{0, 0, 188, 160}, 10.0}}},
      {"header", {{{0, 0, 200, 28}, 8.0}, {{0, 28, 200, 60}, 0.5}}},
  };
  // Only the variable's presence counts; any value, even an empty one, switches to writing
  // pictures.
  const bool update = std::getenv("SOUI_CONTROLS_UPDATE") != nullptr;
  const fs::path dir = fs::path(LUMIVEX_SOURCE_DIR) / "tests/soui_controls/data";
  for (const auto& f : families) {
    SCOPED_TRACE(f.family);
    // Each section is named fam_ plus the family. The ASCII name is widened one char at a time.
    SWindow* section = Find<SWindow>((L"fam_" + std::wstring(f.family, f.family + std::strlen(f.family))).c_str());
    ASSERT_NE(nullptr, section);
    SAutoRefPtr<IBitmap> got = Render(app, section);
    ASSERT_TRUE(got);
    const fs::path stored = dir / (std::string("expected_") + f.family + ".png");
    // In update mode the render is copied onto a fresh target and saved as the stored picture, and
    // the comparison is skipped.
    if (update) {
      IRenderTarget* rt = nullptr;
      app->GetRenderFactory()->CreateRenderTarget(&rt, got->Width(), got->Height());
      rt->DrawBitmap(0, 0, got);
      rt->SaveToPng(stored.c_str());
      rt->Release();
      continue;
    }
    SAutoRefPtr<IBitmap> want;
    want.Attach(LoadBitmapFromFile(stored.wstring().c_str()));
    ASSERT_TRUE(want) << stored;
    // Sizes must agree before the regions are compared, so a layout change fails here rather than
    // inside RegionDiff.
    ASSERT_EQ(want->Width(), got->Width());
    ASSERT_EQ(want->Height(), got->Height());
    for (const Region& r : f.regions) EXPECT_LE(RegionDiff(got, want, r.area), r.tolerance) << r.area;
  }
}

}  // namespace
