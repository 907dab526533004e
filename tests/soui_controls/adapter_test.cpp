// Adapters and item locators of the list views.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <vector>

#include "soui/controls/SAdapterBase.h"
#include "soui/controls/SListViewItemLocator.h"

using namespace SOUI;

namespace {

// Reports n_ rows, and tests change n_ directly before calling OnDataSetChanged.
class CountAdapter : public SAdapterBase {
 public:
  explicit CountAdapter(int n) : n_(n) {}
  int getCount() override { return n_; }
  void getView(int, SWindow*, pugi::xml_node) override {}
  int n_;
};

struct RecordingObserver : TObjRefImpl<ILvDataSetObserver> {
  std::vector<int> calls;  // -1 changed, -2 invalidated, >= 0 item changed
  ILvAdapter* unregisterFrom = nullptr;
  void onChanged() override {
    calls.push_back(-1);
    // The observer unregisters itself while the adapter is still notifying its observers.
    if (unregisterFrom) unregisterFrom->unregisterDataSetObserver(this);
  }
  void onInvalidated() override { calls.push_back(-2); }
  void OnItemChanged(int position) override { calls.push_back(position); }
};

TEST(Adapter, StartsWithOneReferenceAndKeepsEachObserverOnce) {
  auto* adapter = new CountAdapter(3);
  EXPECT_EQ(1, adapter->GetRefCount());
  auto* obs = new RecordingObserver;
  adapter->registerDataSetObserver(obs);
  // The second registration is ignored, and the adapter holds one reference, which makes the count
  // 2.
  adapter->registerDataSetObserver(obs);
  EXPECT_EQ(1u, adapter->GetObserverCount());
  EXPECT_EQ(2, obs->GetRefCount());

  adapter->notifyDataSetChanged();
  adapter->notifyDataSetInvalidated();
  adapter->notifyItemDataChanged(7);
  EXPECT_EQ((std::vector<int>{-1, -2, 7}), obs->calls);

  adapter->unregisterDataSetObserver(obs);
  adapter->notifyDataSetChanged();
  EXPECT_EQ(3u, obs->calls.size());
  // Unregistering drops the adapter's reference.
  EXPECT_EQ(1, obs->GetRefCount());
  obs->Release();

  EXPECT_FALSE(adapter->isEmpty());
  EXPECT_EQ(1, adapter->getViewTypeCount());
  EXPECT_EQ(0, adapter->Release());
}

TEST(Adapter, ObserverMayLeaveWhileBeingTold) {
  auto* adapter = new CountAdapter(0);
  auto* a = new RecordingObserver;
  auto* b = new RecordingObserver;
  a->unregisterFrom = adapter;
  adapter->registerDataSetObserver(a);
  adapter->registerDataSetObserver(b);
  a->Release();  // only the adapter holds it now
  adapter->notifyDataSetChanged();
  // a removed itself during the notification, and b was still told once.
  EXPECT_EQ(1u, adapter->GetObserverCount());
  EXPECT_EQ(1u, b->calls.size());
  EXPECT_TRUE(adapter->isEmpty());
  adapter->Release();
  b->Release();
}

TEST(ItemLocator, FixedRowsWithDivider) {
  auto* adapter = new CountAdapter(10);
  auto* loc = new SListViewItemLocatorFix(41, 1);
  loc->SetAdapter(adapter);
  // Ten rows of 41 with a 1-pixel divider between them: 10*42 - 1 = 419. The cases show that
  // positions below 0 give row 0, a divider belongs to the row above it, and positions from 420 on
  // give the count, 10.
  EXPECT_EQ(10 * 42 - 1, loc->GetTotalHeight());
  struct Case { int pos, item; } cases[] = {{-5, 0}, {0, 0}, {40, 0}, {41, 0}, {42, 1}, {419, 9}, {420, 10}, {10000, 10}};
  for (auto c : cases) EXPECT_EQ(c.item, loc->Position2Item(c.pos)) << c.pos;
  // Row 2 starts at 2*42 = 84.
  EXPECT_EQ(84, loc->Item2Position(2));
  EXPECT_EQ(41, loc->GetScrollLineSize());

  adapter->n_ = 0;
  loc->OnDataSetChanged();
  EXPECT_EQ(0, loc->GetTotalHeight());
  loc->Release();
  adapter->Release();
}

TEST(ItemLocator, FlexibleRowsTakeMeasuredHeights) {
  auto* adapter = new CountAdapter(4);
  auto* loc = new SListViewItemLocatorFlex(30, 2);
  loc->SetAdapter(adapter);
  // The rows start at the default height of 30, with 3 dividers of 2 between them.
  EXPECT_EQ(4 * 30 + 3 * 2, loc->GetTotalHeight());
  loc->SetItemHeight(1, 50);
  // rows: [0,30) [32,82) [84,114) [116,146)
  EXPECT_EQ(146, loc->GetTotalHeight());
  // Positions 146 and 147, which are the divider space after the last row, still give row 3. From
  // 148 on, the result is the count, 4.
  struct Case { int pos, item; } cases[] = {{0, 0}, {31, 0}, {32, 1}, {83, 1}, {84, 2}, {145, 3}, {147, 3}, {148, 4}};
  for (auto c : cases) EXPECT_EQ(c.item, loc->Position2Item(c.pos)) << c.pos;
  EXPECT_EQ(84, loc->Item2Position(2));
  EXPECT_EQ(50, loc->GetItemHeight(1));

  // New data: measurements are dropped.
  adapter->n_ = 2;
  loc->OnDataSetChanged();
  // Two rows of 30 plus one divider: 62.
  EXPECT_EQ(62, loc->GetTotalHeight());
  loc->Release();
  adapter->Release();
}

// A row's position for any row number: rows before the first stand at 0 and
// rows past the last where a row after the last would stand.
TEST(ItemLocator, PositionsOfRowsOutsideTheData) {
  auto* adapter = new CountAdapter(10);
  auto* fixed = new SListViewItemLocatorFix(41, 1);
  auto* flex = new SListViewItemLocatorFlex(41, 1);
  struct Case { int item, pos; } cases[] = {
      {-1, 0}, {INT_MIN, 0}, {0, 0}, {2, 84}, {10, 420}, {11, 420}, {1000, 420}, {100000000, 420}, {INT_MAX, 420}};
  for (IListViewItemLocator* loc : std::initializer_list<IListViewItemLocator*>{fixed, flex}) {
    loc->SetAdapter(adapter);
    for (auto c : cases) EXPECT_EQ(c.pos, loc->Item2Position(c.item)) << c.item << (loc == fixed ? " fixed" : " flexible");
    loc->Release();
  }
  adapter->Release();
}

TEST(ItemLocator, TilesFlowIntoLines) {
  auto* adapter = new CountAdapter(7);
  STileViewItemLocator loc(120, 130, 10);
  loc.SetAdapter(adapter);
  loc.SetTileViewWidth(430);  // (430 - 10) / 140 = 3 per line
  EXPECT_EQ(3, loc.GetCountInRow());
  EXPECT_EQ(3, loc.GetRowCount());
  EXPECT_EQ(3 * 130 + 10, loc.GetTotalHeight());
  RECT rc = loc.GetItemRect(4);
  EXPECT_EQ(150, rc.left);
  EXPECT_EQ(140, rc.top);
  EXPECT_EQ(280, rc.right);
  EXPECT_EQ(260, rc.bottom);
  EXPECT_EQ(3, loc.Position2Item(130));
  EXPECT_EQ(7, loc.Position2Item(100000));
  loc.SetTileViewWidth(50);  // always one tile per line
  EXPECT_EQ(1, loc.GetCountInRow());
  adapter->Release();
}

}  // namespace
