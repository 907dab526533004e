// The tile adapter on the main window's own tile view and template, fed from
// a store of the test's own: loading texts, close buttons that follow the last
// picture, the overlay under the pointer and the index a close click reports.
#include <gtest/gtest.h>

#include "MainWndFixture.h"
#include "app/FileListAdapters.h"
#include "engine/ThumbnailStore.h"
#include "foundation/ProgramPaths.h"
#include "soui/SWnd.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SListView.h"
#include "soui/controls/STabCtrl.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/windowing.h"

using namespace apptest;

namespace {

struct RemoveRecorder : IListItemClickListener {
  bool OnItemClick(int) override { return true; }
  bool OnItemRemove(int index) override {
    removed.push_back(index);
    return true;
  }
  std::vector<int> removed;
};

class TileAdapterTest : public MainWndTest {
 protected:
  void SetUp() override {
    MainWndTest::SetUp();
    // The operation page with the tiles, as once pictures are listed.
    main->FindChildByName2<SOUI::STabCtrl>(L"tab_main")->SetCurSel(1);
    Click(L"btn_listStyleChange");
    tiles = main->FindChildByName2<SOUI::STileView>(L"tv_thumb");
    ASSERT_NE(tiles, nullptr);
    grid = new CAdapterThumGrid(&store);
    grid->SetListener(&recorder);
    tiles->SetAdapter(grid);
    grid->Release();  // the view holds it
  }
  // A picture of the store, read or still waiting to be read.
  void AddPicture(const char* name, bool loaded) {
    WriteBmp(pictures / name, 6, 4);
    PictureItem item(SOUI::SStringW((pictures / name).wstring().c_str()), GetDataTempDir());
    if (loaded) {
      ASSERT_TRUE(item.LoadInfo());
    }
    store.Add(item);
  }
  void LoadPicture(int index) {
    PictureItem item = store.GetAt(index);
    ASSERT_TRUE(item.LoadInfo());
    store.SetAt(index, item);
  }
  SOUI::SWindow* TilePart(int tile, const wchar_t* name) {
    SOUI::SItemPanel* panel = tiles->GetItemPanel(tile);
    return panel ? panel->FindChildByName(name) : nullptr;
  }
  void Refresh() {
    main->GetRoot()->UpdateLayout();
    grid->notifyDataSetChanged();
    ::UpdateWindow(main->m_hWnd);
  }
  // The pointer comes to rest in the middle of the window (a pointer in motion reports more than one point).
  void MoveTo(SOUI::SWindow* w) {
    ASSERT_NE(w, nullptr);
    const RECT rc = w->GetWindowRect();
    const int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
    for (int dx : {-1, 0}) {
      HeadlessInjectMouse(main->m_hWnd, WM_MOUSEMOVE, x + dx, y);
      PumpPending();
    }
  }

  ThumbnailStore store;  // outlives the main window, which holds the adapter to the end
  RemoveRecorder recorder;
  CAdapterThumGrid* grid = nullptr;
  SOUI::STileView* tiles = nullptr;
};

TEST_F(TileAdapterTest, LoadingTextsAndCloseButtonsFollowTheLastPicture) {
  AddPicture("a.bmp", true);
  AddPicture("b.bmp", false);
  Refresh();
  ASSERT_EQ(tiles->GetVisibleItemCount(), 2u);
  struct Tile {
    const wchar_t* text;
    bool image;
  };
  auto expectTiles = [&](std::vector<Tile> expected, bool closable) {
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      const int tile = static_cast<int>(i);
      ASSERT_NE(TilePart(tile, L"text_tv_thumb"), nullptr);
      EXPECT_EQ(TilePart(tile, L"text_tv_thumb")->GetWindowText(), expected[i].text);
      auto* image = static_cast<SOUI::SImageWnd*>(TilePart(tile, L"img_tv_thumb"));
      EXPECT_EQ(image->GetImage() != nullptr, expected[i].image);
      // The name is known from the start: the tile's tooltip.
      EXPECT_EQ(tiles->GetItemPanel(tile)->GetToolTipText(), store.GetAt(tile).fileName);
      EXPECT_EQ(!TilePart(tile, L"btn_thumb_close")->IsDisabled(), closable);
    }
  };
  // b is still being read: its tile waits, and no tile can be removed.
  expectTiles({{L"a.bmp", true}, {L"加载中...", false}}, false);
  LoadPicture(1);
  Refresh();
  expectTiles({{L"a.bmp", true}, {L"b.bmp", true}}, true);
  // A newer picture still being read holds every close button again.
  AddPicture("c.bmp", false);
  Refresh();
  expectTiles({{L"a.bmp", true}, {L"b.bmp", true}, {L"加载中...", false}}, false);
}

TEST_F(TileAdapterTest, TheOverlayFollowsThePointerAndItsButtonNamesItsTile) {
  AddPicture("a.bmp", true);
  AddPicture("b.bmp", true);
  Refresh();
  ASSERT_EQ(tiles->GetVisibleItemCount(), 2u);
  auto overlayShown = [&](int tile) { return TilePart(tile, L"win_tv_thumb")->IsVisible(); };
  EXPECT_FALSE(overlayShown(0));
  EXPECT_FALSE(overlayShown(1));
  MoveTo(TilePart(0, L"text_tv_thumb"));
  EXPECT_FALSE(overlayShown(1));
  // Over the next tile: the first one's overlay goes, the next one's comes.
  MoveTo(TilePart(1, L"text_tv_thumb"));
  EXPECT_FALSE(overlayShown(0));
  EXPECT_TRUE(overlayShown(1));
  // Out of every tile.
  MoveTo(main->FindChildByName(L"btn_start"));
  EXPECT_FALSE(overlayShown(1));

  MoveTo(TilePart(1, L"text_tv_thumb"));
  InjectClick(main->m_hWnd, TilePart(1, L"btn_thumb_close"));
  PumpPending();
  EXPECT_EQ(recorder.removed, std::vector<int>{1});
}

}  // namespace
