// List and tile views over adapters: visible panels only, selection events,
// scrolling, commands from the windows inside the rows, and adapters whose
// answers take the adapter or the view away while the rows are built.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls_fixture.h"
#include "soui/controls/SListView.h"
#include "soui/controls/SMCListView.h"

using namespace SOUI;

namespace {

class RowAdapter : public SAdapterBase {
 public:
  explicit RowAdapter(int n) : n_(n) {}
  int getCount() override { return n_; }
  void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) override {
    ++views;
    if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate);
    pItem->FindChildByName(L"txt_name")->SetWindowText((L"row " + std::to_wstring(position)).c_str());
    if (SWindow* btn = pItem->FindChildByName(L"btn_remove")) {
      btn->SetUserData(position);
      btn->subscribeEvent(EVT_CMD, Subscriber(&RowAdapter::OnRemove, this));
    }
  }
  bool OnRemove(EventArgs* e) {
    removed.push_back(static_cast<int>(e->userData));
    --n_;
    notifyDataSetChanged();
    return true;
  }
  int n_;
  int views = 0;
  std::vector<int> removed;
};

struct SelRecorder {
  std::vector<std::pair<int, int>> changes;
  bool On(EventArgs* e) {
    auto* s = static_cast<EventLVSelChanged*>(e);
    changes.push_back({s->iOldSel, s->iNewSel});
    return true;
  }
};

class ListViewTest : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    Load(L"xml_list", RECT{0, 0, 800, 450});
    lv = Find<SListView>(L"lv");
    tv = Find<STileView>(L"tv");
  }
  SListView* lv = nullptr;
  STileView* tv = nullptr;
};

TEST_F(ListViewTest, BuildsOnlyTheVisibleRowsOfALongList) {
  auto* adapter = new RowAdapter(10000);
  lv->SetAdapter(adapter);
  EXPECT_GT(adapter->GetRefCount(), 1);  // the view holds it
  EXPECT_EQ(1u, adapter->GetObserverCount());
  int mn = 0, mx = 0;
  lv->GetScrollRange(TRUE, &mn, &mx);
  EXPECT_EQ(41 * 10000, mx);
  EXPECT_TRUE(lv->HasScrollBar(TRUE));
  EXPECT_EQ(10u, lv->GetVisibleItemCount());  // 400 / 41 -> rows 0..9
  EXPECT_EQ((RECT{0, 41, 284, 82}), lv->GetItemPanel(1)->GetWindowRect());

  // One wheel notch scrolls one row; the panels follow.
  lv->SSendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), Pt(100, 100));
  EXPECT_EQ(41, lv->GetScrollPos(TRUE));
  EXPECT_EQ(nullptr, lv->GetItemPanel(0));
  ASSERT_NE(nullptr, lv->GetItemPanel(10));
  EXPECT_EQ(SStringW(L"row 10"), lv->GetItemPanel(10)->FindChildByName(L"txt_name")->GetWindowText());
  EXPECT_LE(lv->GetVisibleItemCount(), 11u);

  lv->SetScrollPos(TRUE, 1000000);
  EXPECT_EQ(41 * 10000 - 400, lv->GetScrollPos(TRUE));
  EXPECT_NE(nullptr, lv->GetItemPanel(9999));

  lv->SetAdapter(nullptr);
  EXPECT_EQ(0u, adapter->GetObserverCount());
  EXPECT_EQ(0, adapter->Release());
}

TEST_F(ListViewTest, ClickSelectsWithEventAndCodeSelectsQuietly) {
  auto* adapter = new RowAdapter(20);
  lv->SetAdapter(adapter);
  adapter->Release();
  SelRecorder rec;
  lv->subscribeEvent(EVT_LV_SELCHANGED, Subscriber(&SelRecorder::On, &rec));

  Click(50, 41 * 2 + 10);
  EXPECT_EQ(2, lv->GetSel());
  EXPECT_TRUE(lv->GetItemPanel(2)->IsChecked());
  Click(50, 41 * 4 + 10);
  EXPECT_FALSE(lv->GetItemPanel(2)->IsChecked());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{-1, 2}, {2, 4}}), rec.changes);

  lv->SetSel(7);  // no event
  EXPECT_EQ(7, lv->GetSel());
  lv->SetSel(20);  // beyond the rows: nothing
  EXPECT_EQ(7, lv->GetSel());
  EXPECT_EQ(2u, rec.changes.size());

  // Keys move the selection and scroll it into view.
  lv->SetFocus();
  container.DoFrameEvent(WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(19, lv->GetSel());
  EXPECT_EQ(20 * 41 - 400, lv->GetScrollPos(TRUE));
  EXPECT_EQ((std::pair<int, int>{7, 19}), rec.changes.back());
}

TEST_F(ListViewTest, ButtonInARowReachesTheAdapterAndTheListRebuilds) {
  auto* adapter = new RowAdapter(3);
  lv->SetAdapter(adapter);
  adapter->Release();
  lv->SetSel(2);
  // The remove button of row 1 (pos -70,8,-10,-8 inside a 284-wide row).
  Click(284 - 40, 41 + 20);
  EXPECT_EQ((std::vector<int>{1}), adapter->removed);
  EXPECT_EQ(2u, lv->GetVisibleItemCount());
  EXPECT_EQ(1, lv->GetSel());  // the press selected the row first
  // Rebuilding a row does not add a second handler.
  const int views = adapter->views;
  adapter->notifyDataSetChanged();
  EXPECT_GT(adapter->views, views);
  Click(284 - 40, 20);
  EXPECT_EQ((std::vector<int>{1, 0}), adapter->removed);
  EXPECT_EQ(1u, lv->GetVisibleItemCount());
}

TEST_F(ListViewTest, HoverFollowsThePointer) {
  auto* adapter = new RowAdapter(5);
  lv->SetAdapter(adapter);
  adapter->Release();
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(20, 50));
  EXPECT_TRUE(lv->GetItemPanel(1)->GetState() & WndState_Hover);
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(20, 90));
  EXPECT_FALSE(lv->GetItemPanel(1)->GetState() & WndState_Hover);
  EXPECT_TRUE(lv->GetItemPanel(2)->GetState() & WndState_Hover);
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(600, 440));
  EXPECT_FALSE(lv->GetItemPanel(2)->GetState() & WndState_Hover);
}

TEST_F(ListViewTest, TilesFlowAndSelect) {
  auto* adapter = new RowAdapter(7);
  tv->SetAdapter(adapter);
  adapter->Release();
  // 430 wide: 3 tiles of 130 with 10 margins per line, 3 lines of 130.
  EXPECT_EQ(7u, tv->GetVisibleItemCount());
  EXPECT_EQ((RECT{310 + 150, 140, 310 + 280, 260}), tv->GetItemRect(4));
  SelRecorder rec;
  tv->subscribeEvent(EVT_LV_SELCHANGED, Subscriber(&SelRecorder::On, &rec));
  Click(310 + 200, 200);
  EXPECT_EQ(4, tv->GetSel());
  tv->SetFocus();
  container.DoFrameEvent(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(1, tv->GetSel());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{-1, 4}, {4, 1}}), rec.changes);
  int mn = 0, mx = 0;
  tv->GetScrollRange(TRUE, &mn, &mx);
  EXPECT_EQ(3 * 130 + 10, mx);
}

}  // namespace

namespace {

TEST_F(ListViewTest, ScrollBarThumbDragAndPageClicks) {
  auto* adapter = new RowAdapter(100);  // 4100 px of rows in a 400 px view
  lv->SetAdapter(adapter);
  adapter->Release();
  const RECT bar = lv->GetScrollBarRect(TRUE);
  EXPECT_EQ((RECT{284, 0, 300, 400}), bar);
  const RECT thumb = lv->GetThumbRect(TRUE);
  EXPECT_EQ(0, thumb.top);
  EXPECT_EQ(400 * 400 / 4100, thumb.bottom - thumb.top);

  Click(290, 300);  // below the thumb: one page down
  EXPECT_EQ(400, lv->GetScrollPos(TRUE));
  Click(290, 2);  // above the thumb: back up
  EXPECT_EQ(0, lv->GetScrollPos(TRUE));

  // Dragging the thumb to the bottom of the bar shows the last rows.
  const int y = (thumb.top + thumb.bottom) / 2;
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(290, y));
  container.DoFrameEvent(WM_LBUTTONDOWN, MK_LBUTTON, Pt(290, y));
  container.DoFrameEvent(WM_MOUSEMOVE, MK_LBUTTON, Pt(290, 1000));
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(290, 1000));
  EXPECT_EQ(4100 - 400, lv->GetScrollPos(TRUE));
  EXPECT_NE(nullptr, lv->GetItemPanel(99));
  EXPECT_EQ(-1, lv->GetSel());  // the bar is no row

  // Fewer rows than fit: no bar, the rows take the whole width.
  adapter->n_ = 3;
  adapter->notifyDataSetChanged();
  EXPECT_FALSE(lv->HasScrollBar(TRUE));
  EXPECT_EQ(0, lv->GetScrollPos(TRUE));
  EXPECT_EQ(300, lv->GetItemPanel(0)->GetWindowRect().right);
}

}  // namespace

namespace {

// The scroll bar picture: 4 state columns, rows thumb and rail.
TEST_F(ControlsFixture, ScrollbarSkinDrawsTheCellOfPartAndState) {
  const uint32_t colors[2][4] = {{0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF808080},
                                 {0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444}};
  uint32_t px[4 * 8];
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) px[y * 8 + x] = colors[y / 2][x / 2];
  SAutoRefPtr<IBitmap> bmp;
  bmp.Attach(CreateBitmapObject());
  bmp->Init(8, 4, px);
  auto* skin = new SSkinScrollbar();
  skin->SetImage(bmp);
  EXPECT_EQ(2, skin->GetSkinSize().cx);
  EXPECT_EQ(2, skin->GetSkinSize().cy);
  IRenderTarget* rt = nullptr;
  ASSERT_TRUE(app->GetRenderFactory()->CreateRenderTarget(&rt, 4, 4));
  struct { int part, state; uint32_t want; } cases[] = {
      {SB_PART_THUMB, WndState_PushDown, 0xFFFF0000}, {SB_PART_RAIL, WndState_Normal, 0xFF111111},
      {SB_PART_THUMB, WndState_Disable, 0xFF808080}, {SB_PART_RAIL, WndState_Hover, 0xFF222222}};
  for (const auto& c : cases) {
    skin->Draw(rt, RECT{0, 0, 4, 4}, SSkinScrollbar::MakeSbState(c.part, c.state));
    const auto* got = static_cast<const uint32_t*>(rt->GetCurrentBitmap()->GetPixelBits());
    EXPECT_EQ(c.want, got[1 * 4 + 1]) << c.part << "/" << c.state;
  }
  rt->Release();
  skin->Release();
}

}  // namespace

namespace {

// A tile whose overlay shows while the pointer is over it: texts and pictures
// let the mouse through, so the tile's own window sees the hover.
class TileAdapter : public SAdapterBase {
 public:
  int getCount() override { return 4; }
  void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) override {
    if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate);
    pItem->FindChildByName(L"win_name")->subscribeEvent(EVT_MOUSE_HOVER, Subscriber(&TileAdapter::OnHover, this));
  }
  bool OnHover(EventArgs* e) {
    static_cast<SWindow*>(e->sender)->FindChildByName(L"win_over")->SetVisible(TRUE, TRUE);
    return true;
  }
};

TEST_F(ControlsFixture, TileOverlayShowsOnHoverOverItsText) {
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<tileview name='tv' pos='0,0,-0,-0'>"
      L"  <template itemWidth='130' itemHeight='120'>"
      L"    <window name='win_name' pos='0,0,-0,-0'>"
      L"      <img name='img' pos='8,8,-8,90'/><text name='txt' pos='8,94,-8,112' text='a.png'/>"
      L"      <window name='win_over' pos='1,1,-1,-1' visible='0'/>"
      L"    </window>"
      L"  </template>"
      L"</tileview>"));
  root->Move(RECT{0, 0, 600, 300});
  auto* tv = Find<STileView>(L"tv");
  auto* adapter = new TileAdapter;
  tv->SetAdapter(adapter);
  adapter->Release();
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(30, 100));  // over the text of tile 0
  EXPECT_TRUE(tv->GetItemPanel(0)->FindChildByName(L"win_over")->IsVisible());
  EXPECT_FALSE(tv->GetItemPanel(1)->FindChildByName(L"win_over")->IsVisible());
}

}  // namespace

namespace {

// An adapter whose answers may act as a handler of the view's user would:
// `onQuery` runs at each question ("view 3", "type 3", "size 3", "column 0",
// "sort 1") before the adapter answers from its own state.
class HostileAdapter : public SMcAdapterBase {
 public:
  explicit HostileAdapter(int n) : n_(n) {}
  int getCount() override { return n_; }
  int getViewTypeCount() override { return 2; }
  int getItemViewType(int position, DWORD) override {
    Query(L"type", position);
    return position % 2;
  }
  void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) override {
    if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate);
    Query(L"view", position);
    ++views;
  }
  SIZE getViewDesiredSize(int position, SWindow*, int wid, int) override {
    Query(L"size", position);
    return SIZE{wid, rowHeight};
  }
  SStringW GetColumnName(int iCol) const override {
    Query(L"column", iCol);
    return iCol == 0 ? L"col_a" : iCol == 1 ? L"col_b" : L"";
  }
  bool OnSort(int iCol, UINT* stFlags, int nCols) override {
    Query(L"sort", iCol);
    for (int i = 0; i < nCols; ++i) stFlags[i] = i == iCol ? ST_DOWN : ST_NULL;
    ++sorts;
    return true;
  }
  std::function<void(const std::wstring&)> onQuery;
  int views = 0;
  int sorts = 0;
  int rowHeight = 41;

 private:
  void Query(const wchar_t* what, int n) const {
    if (onQuery) onQuery(std::wstring(what) + L" " + std::to_wstring(n));
  }
  int n_;
};

// Views whose adapter's answers replace the adapter or destroy the view,
// whatever started the rows' build: a call from code (the view then holds
// the only reference to itself and its adapter) or a message.
class ViewReentryTest : public ControlsFixture {
 protected:
  enum Kind { kFixedRows, kFlexRows, kTiles, kColumns };
  void TearDown() override {
    if (replacement) replacement->Release();
    ControlsFixture::TearDown();
  }
  SItemViewBase* MakeView(Kind kind) {
    if (view) root->DestroyChild(view);
    static const wchar_t* const xml[] = {
        L"<listview name='v' pos='0,0,300,400'><template itemHeight='41'><window name='t' pos='0,0,-0,-0'/></template>"
        L"</listview>",
        L"<listview name='v' pos='0,0,300,400'><template defHeight='41'><text name='t'/></template></listview>",
        L"<tileview name='v' pos='0,0,430,400'><template itemWidth='130' itemHeight='120'><text name='t'/></template>"
        L"</tileview>",
        L"<mclistview name='v' pos='0,0,400,400' headerHeight='30'>"
        L"<header name='hdr'><items><item width='100'>a</item><item width='80'>b</item></items></header>"
        L"<template itemHeight='41'><text name='col_a'/><text name='col_b'/></template></mclistview>",
    };
    EXPECT_TRUE(root->CreateChildrenFromXml(xml[kind]));
    root->Move(RECT{0, 0, 800, 450});
    container.UpdateLayout();
    view = Find<SItemViewBase>(L"v");
    if (replacement) replacement->Release();
    replacement = new HostileAdapter(2);
    return view;
  }
  // A view of `kind` over 50 rows of an adapter that, from then on, only the view holds.
  HostileAdapter* MakeOwnedRows(Kind kind) {
    MakeView(kind);
    auto* rows = new HostileAdapter(50);
    view->SetAdapter(rows);
    rows->Release();
    return rows;
  }
  // What a handler of the view's user does: the view gets the two-row
  // replacement, or is destroyed.
  void TakeAway(bool destroy) {
    if (!destroy) {
      view->SetAdapter(replacement);
    } else {
      root->DestroyChild(view);
      view = nullptr;
    }
  }
  // A handler that takes the data or the view away at the first question
  // that starts with `trigger`.
  std::function<void(const std::wstring&)> TakeAwayAt(const std::wstring& trigger, bool destroy, bool& fired) {
    return [this, trigger, destroy, &fired](const std::wstring& line) {
      if (fired || line.compare(0, trigger.size(), trigger) != 0) return;
      fired = true;
      TakeAway(destroy);
    };
  }
  SItemViewBase* view = nullptr;
  HostileAdapter* replacement = nullptr;
};

// A handler that acts once.
struct Once {
  std::function<void()> act;
  bool On(EventArgs*) {
    if (act) std::exchange(act, nullptr)();
    return true;
  }
};

TEST_F(ViewReentryTest, QuestionsOfTheBuildThatReplaceTheAdapterOrDestroyTheView) {
  using Entry = std::function<void(HostileAdapter*)>;
  struct Start {
    const char* what;
    Entry run;
    bool setsAdapter;  // the entry itself gives the view the adapter
  } starts[] = {
      {"a new adapter", [this](HostileAdapter* a) { view->SetAdapter(a); }, true},
      {"data changed", [](HostileAdapter* a) { a->notifyDataSetChanged(); }, false},
      {"data invalidated", [](HostileAdapter* a) { a->notifyDataSetInvalidated(); }, false},
      {"one row changed", [](HostileAdapter* a) { a->notifyItemDataChanged(1); }, false},
      {"scrolled from code", [this](HostileAdapter*) { view->SetScrollPos(TRUE, 300, TRUE); }, false},
      {"scrolled a page", [this](HostileAdapter*) { view->OnScroll(TRUE, SB_PAGEDOWN, 0); }, false},
      {"the wheel",
       [this](HostileAdapter*) {
         container.DoFrameEvent(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), Pt(50, 100));
       },
       false},
      {"resized", [this](HostileAdapter*) { view->Move(RECT{0, 0, 300, 440}); }, false},
      {"a row made current", [this](HostileAdapter*) { view->SetSel(3, TRUE); }, false},
  };
  struct Question {
    Kind kind;
    std::wstring trigger;
  } questions[] = {
      {kFixedRows, L"view"}, {kFixedRows, L"type"}, {kFlexRows, L"view"}, {kFlexRows, L"size"},
      {kTiles, L"view"},     {kColumns, L"view"},   {kColumns, L"column"},
  };
  for (const Question& q : questions) {
    for (const Start& s : starts) {
      for (const bool destroy : {false, true}) {
        SCOPED_TRACE(std::string(s.what) + ", kind " + std::to_string(q.kind) + ", " +
                     std::string(q.trigger.begin(), q.trigger.end()) + (destroy ? ", the view destroyed" : ", a new adapter"));
        MakeView(q.kind);
        auto* hostile = new HostileAdapter(50);
        if (!s.setsAdapter) view->SetAdapter(hostile);
        bool fired = false;
        hostile->onQuery = TakeAwayAt(q.trigger, destroy, fired);
        if (s.setsAdapter) {
          s.run(hostile);
          hostile->Release();
        } else {
          hostile->Release();  // the view holds the only reference
          s.run(hostile);
        }
        EXPECT_TRUE(fired);
        if (view) {
          // The new adapter's rows are built at once, and only its rows.
          EXPECT_EQ(replacement, view->GetAdapter());
          EXPECT_EQ(2u, view->GetVisibleItemCount());
          EXPECT_NE(nullptr, view->GetItemPanel(1));
        }
      }
    }
  }
}

// The pointer moves from one row to the next: the old row's window hears it
// leave and its handler takes the rows away before the new row would get the
// move. Only a panel that still shows its row gets it.
TEST_F(ViewReentryTest, ARowWindowThatTakesTheRowsAwayWhenThePointerLeaves) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "the view destroyed" : "a new adapter");
    MakeOwnedRows(kFixedRows);
    container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(50, 41 + 20));
    SWindow* cell = view->GetItemPanel(1)->FindChildByName(L"t");
    ASSERT_NE(nullptr, cell);
    bool fired = false;
    Once leave;
    leave.act = [&] {
      fired = true;
      TakeAway(destroy);
    };
    cell->subscribeEvent(EVT_MOUSE_LEAVE, Subscriber(&Once::On, &leave));
    container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(50, 82 + 20));
    EXPECT_TRUE(fired);
    if (view) {
      EXPECT_EQ(replacement, view->GetAdapter());
    }
  }
}

TEST_F(ViewReentryTest, ColumnCallsThatReplaceTheAdapterOrDestroyTheList) {
  struct Case {
    const char* what;
    std::wstring trigger;
    std::function<void()> run;
  } cases[] = {
      {"the cells laid out again", L"column",
       [this]() { static_cast<SMCListView*>(view)->UpdateColumns(); }},
      {"a column resized", L"column",
       [this]() {
         container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(100, 15));
         container.DoFrameEvent(WM_LBUTTONDOWN, MK_LBUTTON, Pt(100, 15));
         container.DoFrameEvent(WM_MOUSEMOVE, MK_LBUTTON, Pt(130, 15));
         container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(130, 15));
       }},
      {"a column clicked: the sort", L"sort", [this]() { Click(40, 15); }},
  };
  for (const Case& c : cases) {
    for (const bool destroy : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (destroy ? ", the list destroyed" : ", a new adapter"));
      bool fired = false;
      MakeOwnedRows(kColumns)->onQuery = TakeAwayAt(c.trigger, destroy, fired);
      c.run();
      EXPECT_TRUE(fired);
      if (view) {
        EXPECT_EQ(replacement, view->GetAdapter());
        EXPECT_EQ(2u, view->GetVisibleItemCount());
        // The sort of the adapter that went marks no column.
        SHeaderCtrl* hdr = static_cast<SMCListView*>(view)->GetHeaderCtrl();
        for (int i = 0; i < hdr->GetItemCount(); ++i) EXPECT_EQ(UINT(ST_NULL), hdr->GetItemPtr(i)->stFlag);
      }
    }
  }
}

}  // namespace
