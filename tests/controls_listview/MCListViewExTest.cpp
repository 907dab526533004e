// The multi-column list: the gesture table against a recording adapter, the
// band's automatic scrolling, the selection events, the band and swap-line
// drawing, and a long list that builds only its visible rows.
#include <climits>
#include <string>
#include <vector>

#include "ListFixture.h"
#include "soui/controls/SCtrlEvents.h"
#include "soui/controls/SSliderBar.h"

using namespace SOUI;

namespace {

using Calls = std::vector<std::wstring>;

class MCListViewExTest : public ListFixture {};

struct SelRecorder {
  std::vector<std::wstring> events;
  bool cancel = false;
  bool On(EventArgs* e) {
    if (e->GetID() == EVT_LV_SELCHANGING) {
      auto* c = static_cast<EventLVSelChanging*>(e);
      events.push_back(L"changing " + std::to_wstring(c->iOldSel) + L">" + std::to_wstring(c->iNewSel));
      c->bCancel = cancel;
    } else {
      auto* c = static_cast<EventLVSelChanged*>(e);
      events.push_back(L"changed " + std::to_wstring(c->iOldSel) + L">" + std::to_wstring(c->iNewSel));
    }
    return true;
  }
};

// Each case gives the rows the adapter reports selected, extra list attributes, a sequence of
// input steps and the exact adapter call log those steps must produce. The list always has 5 rows,
// so RowY(7) and RowY(8) fall on empty space below the last row.
TEST_F(MCListViewExTest, GestureTable) {
  // The horizontal position used for most steps lies inside the rows; the one case that moves to x
  // = 350 goes past their right end.
  const int x = 50;
  struct Case {
    const char* what;
    // Rows the adapter reports as selected before the steps; a press on one of them starts a drag
    // instead of a band, unless canSwapItem is 0.
    std::set<int> selected;
    std::wstring attrs;
    std::vector<Step> steps;
    // Calls are logged in order: begin, extend and end for a band, cur for the current row, drop
    // for a reorder, and to and toggle for shift and ctrl clicks.
    Calls expected;
  } cases[] = {
      {"press on empty space starts a band there",
       {}, L"",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(7)}, {WM_LBUTTONUP, 0, x, RowY(7)}},
       {L"begin -1", L"cur -1", L"end"}},
      {"press on an unselected row clears the current row, bands from it, and its click makes it current",
       {}, L"",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(1)}, {WM_LBUTTONUP, 0, x, RowY(1)}},
       {L"cur -1", L"begin 1", L"cur 1", L"end"}},
      {"a band dragged over rows extends to each",
       {}, L"",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(0)},
        {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(1)},
        {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(2)},
        {WM_LBUTTONUP, 0, x, RowY(2)}},
       {L"cur -1", L"begin 0", L"cur 0", L"extend 1", L"extend 2", L"end"}},
      {"a band past the rows' right end extends to the row under its start",
       {}, L"",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(7)}, {WM_MOUSEMOVE, MK_LBUTTON, 350, RowY(2)}, {WM_LBUTTONUP, 0, 350, RowY(2)}},
       {L"begin -1", L"cur -1", L"extend 2", L"end"}},
      {"a click on a selected row without moving is a click, never a reorder",
       {1}, L"",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(1)}, {WM_LBUTTONUP, 0, x, RowY(1)}},
       {L"cur 1"}},
      {"dragging selected rows into the upper half of a row drops before it",
       {1, 2}, L"",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(1)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(4, 5)}, {WM_LBUTTONUP, 0, x, RowY(4, 5)}},
       {L"drop 4"}},
      {"into the lower half drops after it",
       {1}, L"",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(1)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(4, 25)}, {WM_LBUTTONUP, 0, x, RowY(4, 25)}},
       {L"drop 5"}},
      {"released outside every row drops at -1",
       {1}, L"",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(1)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(4)}, {WM_LBUTTONUP, 0, x, RowY(8)}},
       {L"drop -1"}},
      {"with canSwapItem 0 a selected row starts a band",
       {1}, L"canSwapItem=\"0\"",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(1)}, {WM_LBUTTONUP, 0, x, RowY(1)}},
       {L"cur -1", L"begin 1", L"cur 1", L"end"}},
      {"shift-click extends to the row and goes no further",
       {}, L"",
       {{WM_LBUTTONDOWN, MK_SHIFT | MK_LBUTTON, x, RowY(3)}, {WM_LBUTTONDOWN, MK_SHIFT, x, RowY(2)}},
       {L"to 3", L"to 2"}},
      {"ctrl-click toggles the row",
       {}, L"",
       {{WM_LBUTTONDOWN, MK_CONTROL | MK_LBUTTON, x, RowY(2)}, {WM_LBUTTONDOWN, MK_CONTROL, x, RowY(2)}},
       {L"toggle 2", L"toggle 2"}},
      {"shift-click and ctrl-click on empty space do nothing",
       {}, L"",
       {{WM_LBUTTONDOWN, MK_SHIFT | MK_LBUTTON, x, RowY(7)}, {WM_LBUTTONDOWN, MK_CONTROL | MK_LBUTTON, x, RowY(7)}},
       {}},
      {"ctrl and shift together are a plain click on the row's panel",
       {}, L"",
       {{WM_LBUTTONDOWN, MK_CONTROL | MK_SHIFT | MK_LBUTTON, x, RowY(2)}, {WM_LBUTTONUP, MK_CONTROL | MK_SHIFT, x, RowY(2)}},
       {L"cur 2"}},
  };
  // Each case rebuilds the list, so a band, drag or selection left over from one case cannot
  // affect the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeList(5, c.attrs);
    adapter->selected = c.selected;
    // The log is cleared after the list is built and the selection is set, so only calls caused by
    // the steps are compared.
    adapter->calls.clear();
    Play(c.steps);
    EXPECT_EQ(c.expected, adapter->calls);
    // No gesture may leave a band or drag running. The shift and ctrl cases end on a press with no
    // release, so such a press must never start either one.
    EXPECT_FALSE(list->IsBandActive());
    EXPECT_FALSE(list->IsDragActive());
  }
}

// Two ctrl-clicks on row 2 toggle it twice, and the row panel's checked state follows the
// adapter's selection each time.
TEST_F(MCListViewExTest, CtrlClickShowsTheAdaptersSelectionOnTheRow) {
  MakeList(5);
  Send(WM_LBUTTONDOWN, MK_CONTROL | MK_LBUTTON, 50, RowY(2));
  ASSERT_NE(nullptr, list->GetItemPanel(2));
  EXPECT_TRUE(list->GetItemPanel(2)->IsChecked());
  Send(WM_LBUTTONDOWN, MK_CONTROL | MK_LBUTTON, 50, RowY(2));
  EXPECT_FALSE(list->GetItemPanel(2)->IsChecked());
  // Rows are built checked exactly when the adapter has them selected.
  adapter->selected = {0, 3};
  adapter->notifyDataSetChanged();
  // IsChecked returns a BOOL, so it is compared with FALSE and not with true.
  for (int row = 0; row < 5; ++row) EXPECT_EQ(row == 0 || row == 3, list->GetItemPanel(row)->IsChecked() != FALSE) << row;
}

// A press on the selected row 1 starts a drag. The pointer's offset inside a 30-pixel row decides
// the side: 5 pixels in means before the row, 20 pixels in means after it.
TEST_F(MCListViewExTest, DragShowsTheInsertPlaceAndScrollsAtTheEdges) {
  MakeList(100);
  adapter->selected = {1};
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, RowY(1));
  EXPECT_TRUE(list->IsDragActive());
  Send(WM_MOUSEMOVE, MK_LBUTTON, 50, RowY(3, 5));
  EXPECT_TRUE(list->IsInsertBefore());
  Send(WM_MOUSEMOVE, MK_LBUTTON, 50, RowY(3, 20));
  EXPECT_FALSE(list->IsInsertBefore());
  // While the pointer is over the middle rows, the drag does not scroll.
  EXPECT_EQ(0, list->GetScrollPos(TRUE));
  // Over the last visible row the list scrolls a line down.
  Send(WM_MOUSEMOVE, MK_LBUTTON, 50, RowY(9, 10));
  // With 300 pixels of rows at 30 pixels each, row 9 is the last visible row. Hovering over it
  // scrolls one 30-pixel line.
  EXPECT_EQ(30, list->GetScrollPos(TRUE));
  // The release finds row 10 where row 9 was.
  Send(WM_LBUTTONUP, 0, 50, RowY(9, 10));
  // After the one-line scroll, RowY(9, 10) is over row 10. An offset of 10 is in the upper half,
  // so the drop goes before row 10.
  EXPECT_EQ(Calls{L"drop 10"}, adapter->calls);
}

TEST_F(MCListViewExTest, BandScrollsEveryTickWhileThePointerIsBelowTheRows) {
  MakeList(100);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, RowY(0));
  // Only the calls made while the band auto-scrolls are checked.
  adapter->calls.clear();
  // 20 pixels below the rows area (the list ends at 330).
  Send(WM_MOUSEMOVE, MK_LBUTTON, 50, 350);
  EXPECT_TRUE(list->IsAutoScrollRunning());
  // Crossing below the rows starts one timer, and the container logs it as set.
  EXPECT_EQ((std::vector<std::wstring>{L"set 110 10"}), container.timers);
  Fire(SMCListViewEx::kAutoScrollTimer);
  // Each tick of the timer scrolls one 30-pixel line.
  EXPECT_EQ(30, list->GetScrollPos(TRUE));
  Fire(SMCListViewEx::kAutoScrollTimer);
  EXPECT_EQ(60, list->GetScrollPos(TRUE));
  // The band keeps its anchor on the content and reaches the last visible row.
  EXPECT_EQ(RowY(0) - 60, list->GetBandRect().top);
  // After each tick, a different row is the last visible row (10, then 11), and the band extends
  // to that row.
  EXPECT_EQ((Calls{L"extend 10", L"extend 11"}), adapter->calls);
  // Back over the rows: the ticks scroll no more.
  Send(WM_MOUSEMOVE, MK_LBUTTON, 50, RowY(5));
  Fire(SMCListViewEx::kAutoScrollTimer);
  // Once the pointer is back over the rows, a tick leaves the scroll at 60.
  EXPECT_EQ(60, list->GetScrollPos(TRUE));
  // Above the rows it scrolls up and reaches the first visible row.
  adapter->calls.clear();
  // y = 10 is above the rows area.
  Send(WM_MOUSEMOVE, MK_LBUTTON, 50, 10);
  Fire(SMCListViewEx::kAutoScrollTimer);
  // One tick upward takes the scroll from 60 back to 30.
  EXPECT_EQ(30, list->GetScrollPos(TRUE));
  // At a scroll position of 30, the first visible row is row 1.
  EXPECT_EQ(Calls{L"extend 1"}, adapter->calls);
  Send(WM_LBUTTONUP, 0, 50, 10);
  EXPECT_FALSE(list->IsAutoScrollRunning());
  // The release kills the same timer id that the band set.
  EXPECT_EQ(L"kill 110", container.timers.back());
  EXPECT_EQ(L"end", adapter->calls.back());
}

TEST_F(MCListViewExTest, LosingTheFocusEndsBandAndDrag) {
  MakeList(100);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, RowY(0));
  Send(WM_MOUSEMOVE, MK_LBUTTON, 50, 350);
  ASSERT_TRUE(list->IsBandActive());
  adapter->calls.clear();
  // The list loses focus both through KillFocus and through WM_KILLFOCUS. The band must end with a
  // single end call, and its timer must stop.
  list->KillFocus();
  list->SSendMessage(WM_KILLFOCUS);
  EXPECT_FALSE(list->IsBandActive());
  EXPECT_FALSE(list->IsAutoScrollRunning());
  EXPECT_EQ(Calls{L"end"}, adapter->calls);
}

TEST_F(MCListViewExTest, SelectionEventsAndCancel) {
  MakeList(10);
  SelRecorder rec;
  list->subscribeEvent(EVT_LV_SELCHANGING, Subscriber(&SelRecorder::On, &rec));
  list->subscribeEvent(EVT_LV_SELCHANGED, Subscriber(&SelRecorder::On, &rec));
  adapter->calls.clear();
  list->SetSel(2, FALSE);  // the events fire whatever the caller asks
  EXPECT_EQ(2, list->GetSel());
  EXPECT_TRUE(list->GetItemPanel(2)->IsChecked());
  rec.cancel = true;
  // This time the changing event vetoes the change, so the selection stays at 2 and row 4 is never
  // checked.
  list->SetSel(4);
  EXPECT_EQ(2, list->GetSel());
  EXPECT_FALSE(list->GetItemPanel(4)->IsChecked());
  // The vetoed change still reaches the adapter as cur 4, and cur 2 then restores the old row.
  EXPECT_EQ((Calls{L"cur 2", L"cur 4", L"cur 2"}), adapter->calls);
  // There is no changed 2>4 event, because the change was cancelled.
  EXPECT_EQ((std::vector<std::wstring>{L"changing -1>2", L"changed -1>2", L"changing 2>4"}), rec.events);
  // Beyond the rows nothing happens.
  adapter->calls.clear();
  // Index 10 is one past the last of the 10 rows.
  list->SetSel(10);
  EXPECT_TRUE(adapter->calls.empty());
}

TEST_F(MCListViewExTest, BandFillAlphaIsScaledAndStaysAByte) {
  MakeList(5);
  struct Case {
    const wchar_t* color;
    const wchar_t* factor;
    // The last byte of colorDropBk is its alpha, and dropBkAlpha scales it. In these cases the
    // result is alpha × factor / 256, truncated and kept within 0 to 255: 255 × 128 / 256 = 127.5
    // becomes 127, 128 × 88 / 256 = 44, 1000 gives 255, and -5 gives 0.
    COLORREF expected;
  } cases[] = {
      {L"#0000ffff", L"128", RGBA(0, 0, 255, 127)},
      {L"#0000ffff", L"255", RGBA(0, 0, 255, 255)},
      {L"#0000ff00", L"88", RGBA(0, 0, 255, 0)},
      {L"#0000ff80", L"88", RGBA(0, 0, 255, 44)},
      {L"#0000ffff", L"1000", RGBA(0, 0, 255, 255)},
      {L"#0000ffff", L"-5", RGBA(0, 0, 255, 0)},
  };
  for (const Case& c : cases) {
    list->SetAttribute(L"colorDropBk", c.color, FALSE);
    list->SetAttribute(L"dropBkAlpha", c.factor, FALSE);
    EXPECT_EQ(c.expected, list->GetBandFillColor()) << c.factor;
  }
  // Defaults, and an empty colour is refused.
  MakeList(5);
  // These are the defaults on a fresh list: an opaque black swap line, a drop background colour
  // and a scale factor of 88.
  EXPECT_EQ(0xFF000000u, list->GetSwapLineColor());
  EXPECT_EQ(0x00FF0000u, list->GetDropBkColor());
  EXPECT_EQ(88, list->GetDropBkAlpha());
  // An empty colour string is refused with E_FAIL, and the previous colour stays.
  EXPECT_EQ(E_FAIL, list->SetAttribute(L"colorSwapLine", L"", FALSE));
  EXPECT_EQ(0xFF000000u, list->GetSwapLineColor());
}

TEST_F(MCListViewExTest, BandAndSwapLineAreDrawn) {
  // The band is blue with its alpha scaled to 127, and the swap line is opaque red.
  MakeList(5, L"colorDropBk=\"#0000ffff\" dropBkAlpha=\"128\" colorSwapLine=\"#ff0000ff\"");
  IRenderTarget* rt = nullptr;
  ASSERT_TRUE((*app)->GetRenderFactory()->CreateRenderTarget(&rt, 400, 400));
  auto pixel = [&](int px, int py) {
    const auto* bits = static_cast<const uint8_t*>(rt->GetCurrentBitmap()->GetPixelBits());
    const uint8_t* p = bits + py * rt->GetCurrentBitmap()->Stride() + px * 4;
    return std::vector<int>{p[0], p[1], p[2], p[3]};  // premultiplied B, G, R, A
  };
  auto paint = [&] {
    rt->Resize(SIZE{400, 400});
    list->PaintTree(rt, RECT{0, 0, 400, 400});
  };
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 20, RowY(0));
  // The band runs from x 20 to x 120 and from row 0 to row 2. Point x 60 lies inside it; x 200
  // lies outside.
  Send(WM_MOUSEMOVE, MK_LBUTTON, 120, RowY(2));
  paint();
  // The pixels are premultiplied, so blue at alpha 127 reads as B 127 and A 127.
  EXPECT_EQ((std::vector<int>{127, 0, 0, 127}), pixel(60, RowY(1)));  // fill
  // The band's edge, along its top at the press point, is drawn opaque in the fill colour.
  EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), pixel(60, RowY(0)));  // top edge
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), pixel(200, RowY(1)));     // outside
  Send(WM_LBUTTONUP, 0, 120, RowY(2));

  // With row 0 selected, the same press starts a drag. Hovering 5 pixels into row 2, in its upper
  // half, puts the swap line at that row's top pixel.
  adapter->selected = {0};
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 20, RowY(0));
  Send(WM_MOUSEMOVE, MK_LBUTTON, 20, RowY(2, 5));
  paint();
  // Opaque red reads as 0, 0, 255, 255 in B, G, R, A order.
  EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), pixel(60, RowY(2, 0)));  // line at the row's top
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), pixel(60, RowY(2, 29)));
  Send(WM_MOUSEMOVE, MK_LBUTTON, 20, RowY(2, 25));
  paint();
  // At 25 pixels into the row, the lower half, the line moves to the row's last pixel, 29.
  EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), pixel(60, RowY(2, 29)));  // at its bottom
  Send(WM_LBUTTONUP, 0, 20, RowY(2, 25));
  rt->Release();
}

TEST_F(MCListViewExTest, TenThousandRowsBuildOnlyTheVisibleRows) {
  MakeList(10000);
  // 300 pixels of rows at 30 pixels each is 10 rows. One more, partly shown row is allowed.
  EXPECT_LE(list->GetVisibleItemCount(), 11u);
  const int built = adapter->panelsBuilt;
  EXPECT_LE(built, 11);
  // The view count is reset so that only the rows shown after the jump are counted.
  adapter->views = 0;
  // 150000 / 30 = 5000, so the jump puts row 5000 at the top.
  list->OnScroll(TRUE, SB_THUMBPOSITION, 150000);
  EXPECT_EQ(150000, list->GetScrollPos(TRUE));
  EXPECT_LE(adapter->views, 11);
  EXPECT_LE(list->GetVisibleItemCount(), 11u);
  ASSERT_NE(nullptr, list->GetItemPanel(5000));
  // Recycled panels serve the new rows: nothing new is built.
  EXPECT_EQ(built, adapter->panelsBuilt);
  list->OnScroll(TRUE, SB_LINEDOWN, 0);
  EXPECT_EQ(built, adapter->panelsBuilt);
}

TEST_F(MCListViewExTest, ScrollItemIntoView) {
  MakeList(100);
  struct Case {
    int index;
    bool alignToStart;
    // start is the scroll position set before the call, and expected is the position the call must
    // leave.
    int start, expected;
  } cases[] = {
      {3, true, 0, 0},       // already wholly visible
      {20, true, 0, 600},    // to the top of the rows
      {20, false, 0, 330},   // to their bottom
      {20, false, 600, 600},
      {0, false, 300, 0},
  };
  for (const Case& c : cases) {
    list->SetScrollPos(TRUE, c.start);
    EXPECT_TRUE(ScrollItemIntoView(list, c.index, true, c.alignToStart));
    EXPECT_EQ(c.expected, list->GetScrollPos(TRUE)) << c.index << " " << c.start;
  }
  EXPECT_FALSE(ScrollItemIntoView(list, -1, true, true));
  EXPECT_FALSE(ScrollItemIntoView(nullptr, 1, true, true));
  // A row that does not exist answers false and scrolls nothing, on either axis.
  MakeList(50);
  // Every index from 50 up must be refused without scrolling, including ones whose pixel offset
  // (index × 30) would overflow an int.
  for (const int index : {50, 51, 1000, 100000000, INT_MAX}) {
    for (const bool vertical : {true, false}) {
      for (const bool alignToStart : {true, false}) {
        list->SetScrollPos(TRUE, 90);
        EXPECT_FALSE(ScrollItemIntoView(list, index, vertical, alignToStart)) << index;
        EXPECT_EQ(90, list->GetScrollPos(TRUE)) << index;
        EXPECT_EQ(0, list->GetScrollPos(FALSE)) << index;
      }
    }
  }
  EXPECT_TRUE(ScrollItemIntoView(list, 49, true, false));
  // The last row, aligned to the bottom, ends the rows: 50 × 30 − 300 = 1200.
  EXPECT_EQ(50 * 30 - 300, list->GetScrollPos(TRUE));
  // Without an adapter there are no rows.
  list->SetAdapter(nullptr);
  EXPECT_FALSE(ScrollItemIntoView(list, 0, true, true));
}

TEST_F(MCListViewExTest, ClassAndLayout) {
  MakeList(1);
  EXPECT_TRUE(list->IsClass(L"mclistviewex"));
  EXPECT_TRUE(list->IsClass(L"div"));
  EXPECT_TRUE(list->IsClass(L"window"));
  // The list does not report itself as a plain mclistview.
  EXPECT_FALSE(list->IsClass(L"mclistview"));
  ASSERT_NE(nullptr, list->GetHeaderCtrl());
  EXPECT_TRUE(list->GetHeaderCtrl()->IsClass(L"header2"));
  // Without a header child the list is not created.
  auto* bare = new SMCListViewEx();
  pugi::xml_document doc;
  doc.load_string("<mclistviewex><template itemHeight=\"30\"/></mclistviewex>");
  EXPECT_FALSE(bare->CreateChildren(doc.first_child()));
  bare->Release();
}

TEST_F(MCListViewExTest, TheCurrentRowsPanelGetsTheWheelFirst) {
  // Each row holds a plain window named col_a and a slider named col_b that runs from 0 to 100 and
  // starts at 50.
  MakeList(100, L"", L"", L"<window name=\"col_a\"/><sliderbar name=\"col_b\" min=\"0\" max=\"100\" value=\"50\"/>");
  list->SetSel(2);
  auto wheel = [&](int x, int y) {
    // One notch of the wheel: the high word of wParam carries a delta of -120.
    container.DoFrameEvent(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(x, y));
  };
  // The checks below rely on x 150 hitting the col_b slider and x 50 hitting col_a.
  auto slider = [&](int row) { return list->GetItemPanel(row)->FindChildByName2<SSliderBar>(L"col_b"); };
  ASSERT_NE(nullptr, slider(2));
  // Over the current row's slider: the slider takes the wheel and the list stays.
  wheel(150, RowY(2));
  EXPECT_NE(50, slider(2)->GetValue());
  EXPECT_EQ(0, list->GetScrollPos(TRUE));
  // Over a part of the current row that takes no wheel, the list scrolls.
  wheel(50, RowY(2));
  const int scrolled = list->GetScrollPos(TRUE);
  EXPECT_GT(scrolled, 0);
  // Another row's slider does not get the wheel first: the list scrolls on.
  const int row = list->HitTest(POINT{150, RowY(5)});
  ASSERT_GE(row, 0);
  wheel(150, RowY(5));
  // If that row has no panel, the comparison reduces to 50 == 50.
  EXPECT_EQ(50, list->GetItemPanel(row) ? slider(row)->GetValue() : 50);
  EXPECT_GT(list->GetScrollPos(TRUE), scrolled);
}

TEST_F(MCListViewExTest, AMatchParentHeaderFitsTheListThroughRefillsAndResizes) {
  MakeList(5, L"", L"matchParent=\"1\"");
  auto* header = static_cast<SHeaderCtrlEx*>(list->GetHeaderCtrl());
  auto width = [](SWindow* w) {
    const RECT r = w->GetWindowRect();
    return static_cast<int>(r.right - r.left);
  };
  auto widths = [&] {
    std::vector<int> w;
    for (int i = 0; i < header->GetItemCount(); ++i) w.push_back(header->GetItemWidth(i));
    return w;
  };
  EXPECT_EQ(300, width(header));
  // With matchParent, the two layout columns split the header's 300 pixels into 150 each.
  EXPECT_EQ((std::vector<int>{150, 150}), widths());
  // A column added at run time keeps its width beside the filled ones.
  header->InsertItem(-1, L"late", 40, 0, 0);
  // Ten refills in a row must neither widen the header nor change the widths.
  for (int i = 0; i < 10; ++i) adapter->notifyDataSetChanged();
  EXPECT_EQ(300, width(header));
  EXPECT_EQ((std::vector<int>{150, 150, 40}), widths());
  // Narrower and wider than the layout's widths: the filled columns take the list's width.
  for (const int w : {150, 500, 120, 300}) {
    list->Move(RECT{0, 0, w, 330});
    adapter->notifyDataSetChanged();
    EXPECT_EQ(w, width(header)) << w;
    EXPECT_EQ(w, header->GetItemWidth(0) + header->GetItemWidth(1)) << w;
    EXPECT_EQ(40, header->GetItemWidth(2)) << w;
  }
}

}  // namespace
