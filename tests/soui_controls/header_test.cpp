// Header control and the multi-column list view.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "soui/controls/SMCListView.h"

using namespace SOUI;

namespace {

// Serves 50 rows, builds each row panel from the template the first time it is seen and writes the
// row index into its name cell; OnSort records the column and marks only it ST_DOWN.
class McAdapter : public SMcAdapterBase {
 public:
  int getCount() override { return 50; }
  void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) override {
    // A panel that already has children is being reused, so it is only filled in again.
    if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate);
    pItem->FindChildByName(L"col_name")->SetWindowText(std::to_wstring(position).c_str());
  }
  SStringW GetColumnName(int iCol) const override {
    static const wchar_t* names[] = {L"col_name", L"col_size", L"col_state"};
    // Indices outside 0..2 map to an empty name.
    return iCol >= 0 && iCol < 3 ? names[iCol] : L"";
  }
  bool OnSort(int iCol, UINT* stFlags, int nCols) override {
    sorted.push_back(iCol);
    for (int i = 0; i < nCols; ++i) stFlags[i] = i == iCol ? ST_DOWN : ST_NULL;
    return true;
  }
  std::vector<int> sorted;
};

// Logs each header event as its ID, adding ":item" for clicks and ":old>new" for swaps; returning
// false leaves the event unhandled.
struct EventLog {
  std::vector<std::wstring> log;
  bool On(EventArgs* e) {
    std::wstring entry = std::to_wstring(e->GetID());
    if (e->GetID() == EVT_HEADER_CLICK) entry += L":" + std::to_wstring(static_cast<EventHeaderClick*>(e)->iItem);
    if (e->GetID() == EVT_HEADER_ITEMSWAP) {
      auto* s = static_cast<EventHeaderItemSwap*>(e);
      entry += L":" + std::to_wstring(s->iOldIndex) + L">" + std::to_wstring(s->iNewIndex);
    }
    log.push_back(entry);
    return false;
  }
};

class HeaderTest : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    Load(L"xml_mclist", RECT{0, 0, 500, 400});
    mc = Find<SMCListView>(L"mc");
    hdr = mc->GetHeaderCtrl();
  }
  // Press at x0, move through the midpoint to x1 and release, all at height y, inside the 30 px
  // header by default.
  void Drag(int x0, int x1, int y = 15) {
    container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(x0, y));
    container.DoFrameEvent(WM_LBUTTONDOWN, MK_LBUTTON, Pt(x0, y));
    container.DoFrameEvent(WM_MOUSEMOVE, MK_LBUTTON, Pt((x0 + x1) / 2, y));
    container.DoFrameEvent(WM_MOUSEMOVE, MK_LBUTTON, Pt(x1, y));
    container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(x1, y));
  }
  SMCListView* mc = nullptr;
  SHeaderCtrl* hdr = nullptr;
};

TEST_F(HeaderTest, ColumnsFromTheLayout) {
  ASSERT_NE(nullptr, hdr);
  EXPECT_TRUE(hdr->IsClass(L"header"));
  ASSERT_EQ(3, hdr->GetItemCount());
  struct { int width; const wchar_t* text; UINT sort; LPARAM data; } cols[] = {
      {100, L"文件名称", ST_NULL, 7}, {80, L"尺寸", ST_UP, 0}, {50, L"状态", ST_NULL, 0}};
  for (int i = 0; i < 3; ++i) {
    SHDITEM it;
    ASSERT_TRUE(hdr->GetItem(i, &it));
    EXPECT_EQ(cols[i].width, it.cx);
    EXPECT_EQ(SStringW(cols[i].text), it.text);
    EXPECT_EQ(cols[i].sort, it.stFlag);
    EXPECT_EQ(cols[i].data, it.lParam);
  }
  EXPECT_EQ((RECT{0, 0, 400, 30}), hdr->GetWindowRect());
  // Column 1 starts after column 0's 100 px and is 80 wide: 100..180.
  EXPECT_EQ((RECT{100, 0, 180, 30}), hdr->GetItemRect(1));
  // A header without items creates no columns and reports it.
  SHeaderCtrl bare;
  pugi::xml_document doc;
  doc.load_string("<header/>");
  // An empty header element yields no columns, and CreateChildren returns false.
  EXPECT_FALSE(bare.CreateChildren(doc.first_child()));
}

TEST_F(HeaderTest, ClickResizeAndMoveFireTheirEvents) {
  EventLog ev;
  for (int id : {EVT_HEADER_CLICK, EVT_HEADER_ITEMCHANGING, EVT_HEADER_ITEMCHANGED, EVT_HEADER_ITEMSWAP})
    hdr->subscribeEvent(id, Subscriber(&EventLog::On, &ev));
  // x 140 lies in column 1 (100..180), so the click entry carries item 1.
  Click(140, 15);
  EXPECT_EQ((std::vector<std::wstring>{L"18000:1"}), ev.log);

  ev.log.clear();
  Drag(100, 130);  // the edge between columns 0 and 1
  // The edge dragged 30 px right widens column 0 from 100 to 130; the log opens and closes with
  // its change events.
  EXPECT_EQ(130, hdr->GetItemWidth(0));
  EXPECT_EQ(L"18001", ev.log.front());
  EXPECT_EQ(L"18002", ev.log.back());

  ev.log.clear();
  Drag(150, 250);  // column 1 (now 130..210) dropped on column 2
  EXPECT_EQ((std::vector<std::wstring>{L"18003:1>2"}), ev.log);
  // Column 2 (50 px) now follows column 0 at 130..180, so column 1 moves to 180..260, and display
  // position 2 maps back to original index 1.
  EXPECT_EQ((RECT{180, 0, 260, 30}), hdr->GetItemRect(1));
  EXPECT_EQ(1, hdr->GetOriginalIndex(2));

  // With fixed widths the same kind of edge drag leaves column 0 at 130.
  hdr->SetFixWidth(TRUE);
  Drag(130, 170);
  EXPECT_EQ(130, hdr->GetItemWidth(0));
}

TEST_F(HeaderTest, ListLaysCellsOutToTheHeaderAndSortsOnClick) {
  auto* adapter = new McAdapter;
  mc->SetAdapter(adapter);
  adapter->Release();
  EXPECT_EQ(7u, mc->GetVisibleItemCount());  // (300 - 30) / 40 -> rows 0..6
  SItemPanel* row0 = mc->GetItemPanel(0);
  ASSERT_NE(nullptr, row0);
  // Row panels begin below the 30 px header; the size cell follows header column 1 at 100..180.
  EXPECT_EQ((RECT{0, 30, 384, 70}), row0->GetWindowRect());
  EXPECT_EQ((RECT{100, 30, 180, 70}), row0->FindChildByName(L"col_size")->GetWindowRect());

  // Cells follow a new width only after UpdateColumns: with column 0 at 60, col_size moves to
  // 60..140.
  hdr->SetItemWidth(0, 60);
  mc->UpdateColumns();
  EXPECT_EQ((RECT{60, 30, 140, 70}), mc->GetItemPanel(0)->FindChildByName(L"col_size")->GetWindowRect());

  Click(165, 15);  // the third column (140..190)
  // Sorting on column 2 sets ST_DOWN on it and clears the ST_UP column 1 had from the layout.
  EXPECT_EQ((std::vector<int>{2}), adapter->sorted);
  EXPECT_EQ(UINT(ST_DOWN), hdr->GetItemPtr(2)->stFlag);
  EXPECT_EQ(UINT(ST_NULL), hdr->GetItemPtr(1)->stFlag);

  // Clicking a row below the header selects it.
  Click(20, 30 + 40 * 3 + 5);
  EXPECT_EQ(3, mc->GetSel());
  // The last row scrolls fully into view below the header.
  mc->SetScrollPos(TRUE, 100000);
  // Scrolled past the end, the last row's top sits one 40 px row above y 300.
  EXPECT_EQ(300 - 40, mc->GetItemPanel(49)->GetWindowRect().top);
}

}  // namespace

namespace {

// Columns wider than any screen: every edge, the sum and the list's scrolling
// over them stay within an int, whatever widths a caller gives.
TEST_F(HeaderTest, HugeColumnWidthsNeverOverflow) {
  auto* adapter = new McAdapter;
  mc->SetAdapter(adapter);
  adapter->Release();
  // The cases sum far past INT_MAX, put INT_MAX between ordinary widths and give a negative width,
  // which the width check treats as 0.
  struct Case {
    std::vector<int> widths;
  } cases[] = {
      {{2000000000, 2000000000, 50}},
      {{INT_MAX, INT_MAX, INT_MAX}},
      {{100, INT_MAX, 100}},
      {{-5, INT_MAX, 0}},
  };
  IRenderTarget* rt = nullptr;
  ASSERT_TRUE(app->GetRenderFactory()->CreateRenderTarget(&rt, 500, 400));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.widths[0]) + "," + std::to_string(c.widths[1]) + "," + std::to_string(c.widths[2]));
    for (int i = 0; i < 3; ++i) hdr->SetItemWidth(i, c.widths[i]);
    mc->UpdateColumns();
    // The columns lie side by side in display order, each no wider than asked.
    const int first = hdr->GetOriginalIndex(0);
    int edge = hdr->GetItemRect(first).left;
    for (int order = 0; order < 3; ++order) {
      const int i = hdr->GetOriginalIndex(order);
      const RECT rc = hdr->GetItemRect(i);
      EXPECT_EQ(edge, rc.left) << i;
      EXPECT_GE(rc.right, rc.left) << i;
      EXPECT_LE(rc.right - rc.left, std::max(0, c.widths[i])) << i;
      edge = rc.right;
    }
    EXPECT_EQ(edge - hdr->GetItemRect(first).left, hdr->GetTotalWidth());
    int mn = 0, mx = 0;
    mc->GetScrollRange(FALSE, &mn, &mx);
    // The horizontal scroll range must reach the header's total width.
    EXPECT_EQ(hdr->GetTotalWidth(), mx);
    // Scrolled to either end, the header and every cell keep their edges in order.
    for (const int pos : {INT_MAX, 0}) {
      mc->SetScrollPos(FALSE, pos);
      const RECT head = hdr->GetWindowRect();
      EXPECT_GE(head.right, head.left);
      for (const wchar_t* name : {L"col_name", L"col_size", L"col_state"}) {
        const RECT cell = mc->GetItemPanel(0)->FindChildByName(name)->GetWindowRect();
        EXPECT_GE(cell.right, cell.left) << pos;
      }
      root->PaintTree(rt, RECT{0, 0, 500, 400});
    }
    // HitTest at extreme x values is only run, its result is not checked.
    for (const int x : {INT_MIN, -1, INT_MAX}) hdr->HitTest(POINT{x, 15});
  }
  rt->Release();
}

// Widths summing past INT_MAX come both from the layout's items and from InsertItem; the edges
// must still follow one another and add up to the total width.
TEST_F(HeaderTest, HugeColumnWidthsFromTheLayoutAndFromCode) {
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<header name='wide' pos='0,310,400,340'><items><item width='2000000000'>a</item>"
      L"<item width='2147483647'>b</item></items></header>"));
  auto* wide = Find<SHeaderCtrl>(L"wide");
  wide->InsertItem(-1, L"c", INT_MAX, ST_NULL, 0);
  ASSERT_EQ(3, wide->GetItemCount());
  int edge = wide->GetItemRect(0).left;
  for (int i = 0; i < 3; ++i) {
    const RECT rc = wide->GetItemRect(i);
    EXPECT_EQ(edge, rc.left) << i;
    EXPECT_GE(rc.right, rc.left) << i;
    edge = rc.right;
  }
  EXPECT_EQ(edge - wide->GetItemRect(0).left, wide->GetTotalWidth());
  EXPECT_GE(wide->GetDesiredSize(-1, -1).cx, 0);
}

}  // namespace
