// Handlers of the list's user that run in the middle of a gesture and take
// the data away (a new adapter) or the list itself; and input that arrives
// after the data was invalidated but before the rows were built again. The
// list must touch nothing that went and never name rows of the old data.
#include <string>
#include <vector>

#include "ListFixture.h"
#include "soui/controls/SCtrlEvents.h"

using namespace SOUI;

namespace {

// The row a recorded call names ("drop 4" -> 4), or -1 for a call without one.
int RowOf(const std::wstring& call) {
  const size_t space = call.find(L' ');
  return space == std::wstring::npos ? -1 : std::stoi(call.substr(space + 1));
}

class MCListViewExReentryTest : public ListFixture {
 protected:
  void TearDown() override {
    if (replacement) replacement->Release();
    ListFixture::TearDown();
  }
  RecordingAdapter* replacement = nullptr;
};

TEST_F(MCListViewExReentryTest, HandlersThatReplaceTheAdapterOrDestroyTheList) {
  const int x = 50;
  struct Case {
    const char* what;
    std::set<int> selected;
    std::wstring trigger;  // the adapter call whose handler acts
    int occurrence;        // at its n-th time
    std::vector<Step> steps;
  } cases[] = {
      {"click on a selected row: the click makes it current", {3}, L"cur 3", 1,
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(3)}, {WM_LBUTTONUP, 0, x, RowY(3)}}},
      {"band from a row: the current row is cleared first", {}, L"cur -1", 1,
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(3)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(4)}, {WM_LBUTTONUP, 0, x, RowY(4)}}},
      {"band: it begins", {}, L"begin 3", 1,
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(3)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(4)}, {WM_LBUTTONUP, 0, x, RowY(4)}}},
      {"band: it extends", {}, L"extend 4", 1,
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(3)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(4)}, {WM_LBUTTONUP, 0, x, RowY(4)}}},
      {"band: it ends while a row's window holds the mouse", {}, L"end", 1,
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(3)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(4)}, {WM_LBUTTONUP, 0, x, RowY(4)}}},
      {"drag: the drop", {1}, L"drop 4", 1,
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(1)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(4, 5)}, {WM_LBUTTONUP, 0, x, RowY(4, 5)}}},
      {"press on empty space while a row's window holds the mouse", {}, L"cur -1", 2,
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(3)}, {WM_RBUTTONDOWN, MK_RBUTTON, x, RowY(8)}}},
  };
  for (const Case& c : cases) {
    for (const bool destroy : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (destroy ? ", the list destroyed" : ", a new adapter"));
      MakeList(5);
      adapter->selected = c.selected;
      if (replacement) replacement->Release();
      replacement = new RecordingAdapter(2);
      bool fired = false;
      int seen = 0;
      adapter->onCall = [&](const std::wstring& line) {
        if (fired || line != c.trigger || ++seen < c.occurrence) return;
        fired = true;
        if (!destroy) {
          list->SetAdapter(replacement);
        } else {
          root->DestroyChild(list);
          list = nullptr;
        }
      };
      Play(c.steps);
      EXPECT_TRUE(fired);
      adapter->onCall = nullptr;
      // The new adapter hears only of its own rows.
      for (const std::wstring& call : replacement->calls) EXPECT_LT(RowOf(call), 2) << std::string(call.begin(), call.end());
      if (list) {
        EXPECT_FALSE(list->IsDragActive());
        if (c.steps.back().msg == WM_LBUTTONUP) {
          EXPECT_FALSE(list->IsBandActive());
        }
      }
    }
  }
}

// An adapter whose drop has the list let go of it, then goes on with its own work.
class SelfReplacingAdapter : public RecordingAdapter {
 public:
  SelfReplacingAdapter(SMCListViewEx* list, RecordingAdapter* next) : RecordingAdapter(5), list_(list), next_(next) {}
  void DropSelectedItems(int position) override {
    list_->SetAdapter(next_);
    drops_.push_back(position);  // this adapter's own state, after the list let it go
  }

 private:
  SMCListViewEx* list_;
  RecordingAdapter* next_;
  std::vector<int> drops_;
};

TEST_F(MCListViewExReentryTest, AnAdapterLivesThroughItsOwnCall) {
  MakeList(5);
  replacement = new RecordingAdapter(5);
  auto* self = new SelfReplacingAdapter(list, replacement);
  self->selected = {1};
  list->SetAdapter(self);
  self->Release();  // the list holds the only reference
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, RowY(1));
  Send(WM_MOUSEMOVE, MK_LBUTTON, 50, RowY(3, 5));
  Send(WM_LBUTTONUP, 0, 50, RowY(3, 5));
  EXPECT_EQ(replacement, list->GetAdapter());
}

TEST_F(MCListViewExReentryTest, InputAfterTheDataWasInvalidatedFindsTheNewRows) {
  const int x = 50;
  struct Case {
    const char* what;
    std::set<int> selected;
    std::vector<Step> before;  // on the ten old rows
    std::vector<Step> after;   // on the three new rows, before any paint
    std::vector<std::wstring> expected;
  } cases[] = {
      {"a drag released where row 9 was drops outside the rows", {1},
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(1)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(9, 5)}},
       {{WM_LBUTTONUP, 0, x, RowY(9, 5)}},
       {L"drop -1"}},
      {"a drag released on a new row drops there", {1},
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(1)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(2, 5)}},
       {{WM_LBUTTONUP, 0, x, RowY(2, 5)}},
       {L"drop 2"}},
      {"ctrl-click where row 7 was toggles nothing", {}, {},
       {{WM_LBUTTONDOWN, MK_CONTROL | MK_LBUTTON, x, RowY(7)}},
       {}},
      {"shift-click where row 5 was extends to nothing", {}, {},
       {{WM_LBUTTONDOWN, MK_SHIFT | MK_LBUTTON, x, RowY(5)}},
       {}},
      {"a band moved where row 6 was extends to no old row", {}, {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(0)}},
       {{WM_MOUSEMOVE, MK_LBUTTON, x, RowY(6)}, {WM_LBUTTONUP, 0, x, RowY(6)}},
       {L"end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeList(10);
    adapter->selected = c.selected;
    Play(c.before);
    adapter->SetCount(3);
    adapter->notifyDataSetInvalidated();
    adapter->calls.clear();
    Play(c.after);
    EXPECT_EQ(c.expected, adapter->calls);
    EXPECT_LE(list->GetVisibleItemCount(), 3u);
  }
}

}  // namespace
