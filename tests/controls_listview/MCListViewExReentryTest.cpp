// Handlers of the list's user that run in the middle of a gesture and take
// the data away (a new adapter) or the list itself; and input that arrives
// after the data was invalidated but before the rows were built again. The
// list must touch nothing that went and never name rows of the old data.
#include <functional>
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
  static bool Cancel(EventArgs* e) {
    static_cast<EventLVSelChanging*>(e)->bCancel = TRUE;
    return true;
  }
  // A five-row list, and a two-row adapter a handler may give it instead.
  void NewScene() {
    MakeList(5);
    if (replacement) replacement->Release();
    replacement = new RecordingAdapter(2);
  }
  // What the handler does: the list gets the replacement, or is destroyed.
  void TakeAway(bool destroy) {
    if (!destroy) {
      list->SetAdapter(replacement);
    } else {
      root->DestroyChild(list);
      list = nullptr;
    }
  }
  // A handler that takes the data or the list away at the first line that
  // starts with `trigger`.
  std::function<void(const std::wstring&)> TakeAwayAt(const std::wstring& trigger, bool destroy, bool& fired) {
    return [this, trigger, destroy, &fired](const std::wstring& line) {
      if (fired || line.compare(0, trigger.size(), trigger) != 0) return;
      fired = true;
      TakeAway(destroy);
    };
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
      NewScene();
      adapter->selected = c.selected;
      bool fired = false;
      int seen = 0;
      adapter->onCall = [&](const std::wstring& line) {
        if (fired || line != c.trigger || ++seen < c.occurrence) return;
        fired = true;
        TakeAway(destroy);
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

// The rows are built from code (a new adapter, the adapter's notifications,
// scrolling, a resize) and from messages; the adapter's answers to the build
// may replace the adapter or destroy the list. The list then holds the only
// reference to itself and to its adapter: both live to the end of the call,
// nothing that went is touched, and a new adapter's rows are built at once.
TEST_F(MCListViewExReentryTest, QuestionsOfTheRowBuildThatReplaceTheAdapterOrDestroyTheList) {
  using Run = std::function<void(RecordingAdapter*)>;
  struct Start {
    const char* what;
    Run run;
    bool setsAdapter;  // the start itself gives the list the adapter
    bool buildsRows;   // else it only lays the cells out again
  } starts[] = {
      {"a new adapter", [this](RecordingAdapter* a) { list->SetAdapter(a); }, true, true},
      {"data changed", [](RecordingAdapter* a) { a->notifyDataSetChanged(); }, false, true},
      {"one row changed", [](RecordingAdapter* a) { a->notifyItemDataChanged(1); }, false,
       true},
      {"data invalidated, then painted",
       [this](RecordingAdapter* a) {
         a->notifyDataSetInvalidated();
         Paint();
       },
       false, true},
      {"data invalidated, then the pointer moves",
       [this](RecordingAdapter* a) {
         a->notifyDataSetInvalidated();
         Send(WM_MOUSEMOVE, 0, 50, RowY(1));
       },
       false, true},
      {"scrolled from code", [this](RecordingAdapter*) { list->SetScrollPos(TRUE, 300, TRUE); },
       false, true},
      {"scrolled a line", [this](RecordingAdapter*) { list->OnScroll(TRUE, SB_LINEDOWN, 0); },
       false, true},
      {"a row scrolled into view",
       [this](RecordingAdapter*) { ScrollItemIntoView(list, 30, true, true); }, false, true},
      {"the wheel",
       [this](RecordingAdapter*) {
         container.DoFrameEvent(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(50, RowY(1)));
       },
       false, true},
      {"resized", [this](RecordingAdapter*) { list->Move(RECT{0, 0, 300, 390}); }, false, true},
      {"the cells laid out again", [this](RecordingAdapter*) { list->UpdateColumns(); }, false,
       false},
  };
  for (const Start& s : starts) {
    for (const std::wstring trigger : {L"view", L"selected", L"column"}) {
      if (!s.buildsRows && trigger != L"column") continue;
      for (const bool destroy : {false, true}) {
        SCOPED_TRACE(std::string(s.what) + ", " + std::string(trigger.begin(), trigger.end()) +
                     (destroy ? ", the list destroyed" : ", a new adapter"));
        NewScene();
        auto* hostile = new RecordingAdapter(50);
        if (!s.setsAdapter) list->SetAdapter(hostile);
        bool fired = false;
        hostile->onQuery = TakeAwayAt(trigger, destroy, fired);
        if (s.setsAdapter) {
          s.run(hostile);
          hostile->Release();
        } else {
          hostile->Release();  // the list holds the only reference
          s.run(hostile);
        }
        EXPECT_TRUE(fired);
        if (list) {
          EXPECT_EQ(replacement, list->GetAdapter());
          EXPECT_EQ(2u, list->GetVisibleItemCount());
          EXPECT_NE(nullptr, list->GetItemPanel(1));
        }
      }
    }
  }
}

// The list's calls into its adapter started from code rather than from
// input: the adapter's call has the list let go of it (or destroys the list)
// and then goes on with its own state.
TEST_F(MCListViewExReentryTest, AnAdapterLivesThroughItsOwnCallWhoeverStartedIt) {
  using Run = std::function<void()>;
  const int x = 50;
  struct Case {
    const char* what;
    std::vector<Step> before;  // the scene: a gesture under way
    Run setup;                 // more of the scene, from code
    Run run;
    std::wstring trigger;
  } cases[] = {
      {"a row made current from code", {}, nullptr, [this]() { list->SetSel(2); }, L"cur 2"},
      {"a row made current from code, cancelled: the old row back", {},
       [this]() {
         list->SetSel(2);
         list->subscribeEvent(EVT_LV_SELCHANGING, Subscriber(&MCListViewExReentryTest::Cancel));
       },
       [this]() { list->SetSel(4); }, L"cur 2"},
      {"a line scrolled from code while a band is open",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(0)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(2)}}, nullptr,
       [this]() { list->OnScroll(TRUE, SB_LINEDOWN, 0); }, L"extend"},
      {"the focus leaves while a band is open",
       {{WM_LBUTTONDOWN, MK_LBUTTON, x, RowY(0)}, {WM_MOUSEMOVE, MK_LBUTTON, x, RowY(2)}}, nullptr,
       [this]() { list->KillFocus(); }, L"end"},
  };
  for (const Case& c : cases) {
    for (const bool destroy : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (destroy ? ", the list destroyed" : ", a new adapter"));
      NewScene();
      auto* self = new RecordingAdapter(50);
      list->SetAdapter(self);
      self->Release();  // the list holds the only reference
      Play(c.before);
      if (c.setup) c.setup();
      bool fired = false;
      self->onCall = TakeAwayAt(c.trigger, destroy, fired);
      c.run();
      EXPECT_TRUE(fired);
      if (list) {
        EXPECT_EQ(replacement, list->GetAdapter());
      }
      for (const std::wstring& call : replacement->calls) EXPECT_LT(RowOf(call), 2) << std::string(call.begin(), call.end());
    }
  }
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
