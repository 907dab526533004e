/*
 * Drives the SOUI window tree through the fixture's container and checks what each window and the
 * host are told. Input goes in through container.DoFrameEvent and comes back as strings. Recorder,
 * Ticker and ProbeWnd record what reaches them. container.events holds "code:name" entries that
 * reached the host. The cases cover command events from clicks, hover and leave, capture, focus,
 * hover kept over children, wheel bubbling to a panel that scrolls, message maps with timers and
 * timeline handlers, and ids from a named-id table with a search depth.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "soui/SApp.h"
#include "soui/controls/SPanel.h"
#include "soui_fixture.h"

using namespace SOUI;

namespace {

// Records each command event as "id:sender:userData". Its return value, taken from `handle`,
// decides whether the event counts as handled: when true the host hears nothing, when false the
// host gets "10000:ok" too.
struct Recorder {
  bool OnCmd(EventArgs* e) {
    // For the window named 'ok' with data='7' this yields "10000:ok:7".
    seen.push_back(std::to_wstring(e->GetID()) + L":" + e->nameFrom + L":" + std::to_wstring(e->userData));
    return handle;
  }
  bool handle = true;
  std::vector<std::wstring> seen;
};

// Counts frames so the tests can see when registering or unregistering a timeline handler takes
// effect.
struct Ticker : ITimelineHandler {
  void OnNextFrame() override { ++ticks; }
  int ticks = 0;
};

// A window that tells which messages reached it.
class ProbeWnd : public SWindow {
  SOUI_CLASS_NAME_EX(ProbeWnd, SWindow, L"probe", Window)
 public:
  // Every message from WM_USER upward goes to OnUser; WM_TIMER and WM_SHOWWINDOW have their own
  // handlers.
  SOUI_MSG_MAP_BEGIN()
    MESSAGE_HANDLER_EX(WM_TIMER, OnTimer)
    MESSAGE_HANDLER_EX(WM_SHOWWINDOW, OnShow)
    MESSAGE_RANGE_HANDLER_EX(WM_USER, 0xFFFFFFFF, OnUser)
  SOUI_MSG_MAP_END(SWindow)

  LRESULT OnTimer(UINT, WPARAM id, LPARAM) {
    // The timer id arrives in wParam; OnSwndTimer(swnd, 3) leaves {3} here.
    timers.push_back(static_cast<UINT>(id));
    return 0;
  }
  LRESULT OnUser(UINT msg, WPARAM, LPARAM) {
    // Clearing the handled flag passes WM_USER+1 on to SWindow, which does not handle it, so the
    // sender's handled flag ends up FALSE.
    if (msg == WM_USER + 1) SetMsgHandled(FALSE);  // left to the base
    // The result is the offset from WM_USER, e.g. WM_USER+5 returns 5.
    return msg - WM_USER;
  }
  LRESULT OnShow(UINT, WPARAM show, LPARAM status) {
    // Packs show*10+status: (TRUE, ParentShow) is recorded as 11, SetVisible(FALSE) as 0,
    // SetVisible(TRUE) as 10 and (FALSE, ParentShow) as 1.
    shows.push_back(int(show) * 10 + int(status));
    // Letting SWindow handle it too is what keeps the window's own visible flag untouched by a
    // parent's show or hide.
    SetMsgHandled(FALSE);  // the base keeps the state
    return 0;
  }
  std::vector<UINT> timers;
  std::vector<int> shows;
};

}  // namespace

TEST_F(SouiFixture, ClicksFireCommandsToSubscribersThenTheHost) {
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<window name='ok' pos='10,10' size='50,20' data='7'/><window name='other' pos='10,40' size='50,20'/>"));
  root->Move(RECT{0, 0, 100, 100});
  SWindow* ok = root->FindChildByName(L"ok");
  Recorder rec;
  EXPECT_TRUE(ok->subscribeEvent(EVT_CMD, Subscriber(&Recorder::OnCmd, &rec)));
  // A second subscription of the same member and object is refused, and the count stays 1.
  EXPECT_FALSE(ok->subscribeEvent(EVT_CMD, Subscriber(&Recorder::OnCmd, &rec)));  // already there
  EXPECT_EQ(1u, ok->GetEventSet().GetSubscriberCount(EVT_CMD));

  // (20,15) lies inside 'ok' (x 10..60, y 10..30); the release at (21,16) is still inside, so one
  // command fires.
  container.DoFrameEvent(WM_LBUTTONDOWN, 0, Pt(20, 15));
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(21, 16));
  EXPECT_EQ(std::vector<std::wstring>{L"10000:ok:7"}, rec.seen);
  EXPECT_TRUE(container.events.empty());  // handled: the host never sees it

  // The recorder still records the click (size 2), but now the unhandled command also reaches the
  // host.
  rec.handle = false;
  container.DoFrameEvent(WM_LBUTTONDOWN, 0, Pt(20, 15));
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(20, 15));
  EXPECT_EQ(2u, rec.seen.size());
  // Released outside: no command. Another window: straight to the host.
  container.DoFrameEvent(WM_LBUTTONDOWN, 0, Pt(20, 15));
  // A release outside the pressed window (90,90) fires nothing, either to the subscriber or to the
  // host.
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(90, 90));
  container.DoFrameEvent(WM_LBUTTONDOWN, 0, Pt(20, 45));
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(20, 45));
  // 'other' has no subscribers, so its click goes straight to the host.
  EXPECT_EQ((std::vector<std::wstring>{L"10000:ok", L"10000:other"}), container.events);

  EXPECT_TRUE(ok->unsubscribeEvent(EVT_CMD, Subscriber(&Recorder::OnCmd, &rec)));
  // With the subscriber gone and the window disabled, a click on 'ok' adds nothing to the host's
  // list.
  ok->EnableWindow(FALSE);
  container.DoFrameEvent(WM_LBUTTONDOWN, 0, Pt(20, 15));
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(20, 15));
  EXPECT_EQ(2u, container.events.size());  // a disabled window stays silent
}

TEST_F(SouiFixture, HoverLeaveCaptureAndFocus) {
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<window name='a' pos='0,0' size='50,50' focusable='1' cursor='hand'/>"
      L"<window name='b' pos='50,0' size='50,50'/>"));
  root->Move(RECT{0, 0, 100, 100});
  SWindow* a = root->FindChildByName(L"a");
  // (10,10) is inside 'a', so it becomes the hover window and its cursor attribute sets the host's
  // cursor.
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(10, 10));
  EXPECT_EQ(a->GetSwnd(), container.GetHover());
  EXPECT_TRUE(a->GetState() & WndState_Hover);
  EXPECT_STREQ(L"hand", container.GetCursorName());
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(60, 10));
  EXPECT_FALSE(a->GetState() & WndState_Hover);
  // The order a-enter, a-leave, b-enter shows 9000 marks hover entering and 9001 hover leaving.
  EXPECT_EQ((std::vector<std::wstring>{L"9000:a", L"9001:a", L"9000:b"}), container.events);

  // A press captures: moves go to the pressed window, which is hovered only when under the pointer.
  container.DoFrameEvent(WM_LBUTTONDOWN, 0, Pt(10, 10));
  // The press takes capture and, since 'a' is focusable, focus.
  EXPECT_EQ(a->GetSwnd(), container.GetCapture());
  EXPECT_EQ(a->GetSwnd(), container.GetFocus());
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(70, 10));
  // While captured, a pointer outside 'a' (70,10) leaves no window hovered.
  EXPECT_EQ(0u, container.GetHover());
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(70, 10));
  EXPECT_EQ(0u, container.GetCapture());

  // Destroying the focused window leaves no stale focus.
  a->DestroyWindow();
  // Destroying the focused window clears the container's focus handle.
  EXPECT_EQ(0u, container.GetFocus());
  EXPECT_EQ(nullptr, root->FindChildByName(L"a"));
  container.DoFrameEvent(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(0u, container.GetHover());
}

// The events of named windows only.
std::vector<std::wstring> Named(const std::vector<std::wstring>& events) {
  // Entries from unnamed windows end in ':' because their name part is empty; only named ones are
  // kept.
  std::vector<std::wstring> out;
  for (const auto& e : events)
    if (e.back() != L':') out.push_back(e);
  return out;
}

TEST_F(SouiFixture, TrackMouseEventKeepsHoverOverChildren) {
  // An overlay with a button on it, as on a picture tile; only "trackMouseEvent" differs.
  struct Case {
    const wchar_t* track;
    std::vector<std::wstring> events;
  } cases[] = {
      {L"0", {L"9000:ov", L"9001:ov", L"9000:btn", L"9001:btn", L"9000:ov", L"9001:ov"}},
      {L"1", {L"9000:ov", L"9000:btn", L"9001:btn", L"9001:ov"}},
  };
  // Each case rebuilds the tree: ov, an unnamed middle window, and btn inside it.
  for (const Case& c : cases) {
    root->DestroyAllChildren();
    container.events.clear();
    ASSERT_TRUE(root->CreateChildrenFromXml((std::wstring(L"<window name='ov' pos='0,0,100,100' trackMouseEvent='") +
                                             c.track + L"'><window pos='10,10,70,70'><window name='btn' pos='20,20,60,60'/></window>"
                                                       L"</window>")
                                                .c_str()));
    root->Move(RECT{0, 0, 200, 200});
    SWindow* ov = root->FindChildByName(L"ov");
    SWindow* btn = root->FindChildByName(L"btn");
    // The pointer goes from ov alone to btn. With trackMouseEvent='0' the hover moves wholly to
    // btn (ov leaves). With '1' ov stays hovered under its descendant.
    for (POINT pt : {POINT{5, 5}, POINT{30, 30}, POINT{31, 31}}) container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(pt.x, pt.y));
    EXPECT_EQ(btn->GetSwnd(), container.GetHover());
    EXPECT_EQ(c.track[0] == L'1', (ov->GetState() & WndState_Hover) != 0) << c.track;
    // (90,90) is in ov but outside its children. Without tracking ov gets a fresh enter; with
    // tracking it never left.
    container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(90, 90));
    EXPECT_TRUE(ov->GetState() & WndState_Hover);
    // (150,150) is inside the 200x200 root but outside ov, so ov's hover ends in both cases.
    container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(150, 150));
    EXPECT_FALSE(ov->GetState() & WndState_Hover);
    EXPECT_EQ(c.events, Named(container.events)) << c.track;
  }
  // Leaving the host from the child ends the hover of both.
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(30, 30));
  container.events.clear();
  container.DoFrameEvent(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ((std::vector<std::wstring>{L"9001:btn", L"9001:ov"}), Named(container.events));
}

TEST_F(SouiFixture, WheelGoesUpToTheNearestPanelThatScrolls) {
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<div name='outer' pos='0,0,200,200'><div name='inner' pos='10,10,150,150'>"
      L"<window name='leaf' pos='20,20,60,60'/></div></div>"));
  root->Move(RECT{0, 0, 200, 200});
  auto* outer = root->FindChildByName2<SPanel>(L"outer");
  auto* inner = root->FindChildByName2<SPanel>(L"inner");
  // Only the outer panel has a vertical range; the inner one has nothing to scroll.
  outer->SetScrollRange(TRUE, 0, 1000);
  // The wheel delta sits in the high word of wParam; -WHEEL_DELTA is one notch down.
  const WPARAM down = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  // The inner panel has nothing to scroll: the outer one takes the wheel.
  container.DoFrameEvent(WM_MOUSEWHEEL, down, Pt(40, 40));
  EXPECT_GT(outer->GetScrollPos(TRUE), 0);
  const int outerPos = outer->GetScrollPos(TRUE);
  // Once it has, the inner panel keeps the wheel to itself.
  inner->SetScrollRange(TRUE, 0, 1000);
  container.DoFrameEvent(WM_MOUSEWHEEL, down, Pt(40, 40));
  EXPECT_GT(inner->GetScrollPos(TRUE), 0);
  EXPECT_EQ(outerPos, outer->GetScrollPos(TRUE));
}

TEST_F(SouiFixture, MessageMapsTimersAndTimeline) {
  app->RegisterWindowClass<ProbeWnd>();
  // Registering the same class twice returns false.
  EXPECT_FALSE(app->RegisterWindowClass<ProbeWnd>());
  ASSERT_TRUE(root->CreateChildrenFromXml(L"<Probe name='p' pos='0,0' size='10,10'/>"));
  auto* p = root->FindChildByName2<ProbeWnd>(L"p");
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(nullptr, root->FindChildByName2<ProbeWnd>(L"none"));
  container.OnSwndTimer(p->GetSwnd(), 3);
  EXPECT_EQ(std::vector<UINT>{3}, p->timers);
  BOOL handled = FALSE;
  EXPECT_EQ(5, p->SSendMessage(WM_USER + 5, 0, 0, &handled));
  EXPECT_TRUE(handled);
  p->SSendMessage(WM_USER + 1, 0, 0, &handled);
  EXPECT_FALSE(handled);  // passed on; the base does not know it

  // Showing and hiding an ancestor reaches the window without changing its own flag.
  root->SSendMessage(WM_SHOWWINDOW, TRUE, ParentShow);
  p->SetVisible(FALSE);
  // While p is hidden this parent show adds no entry.
  root->SSendMessage(WM_SHOWWINDOW, TRUE, ParentShow);  // a hidden window hears nothing
  p->SetVisible(TRUE);
  root->SSendMessage(WM_SHOWWINDOW, FALSE, ParentShow);
  EXPECT_EQ((std::vector<int>{11, 0, 10, 1}), p->shows);
  EXPECT_TRUE(p->IsVisible());

  Ticker t;
  EXPECT_TRUE(container.RegisterTimelineHandler(&t));
  // The same handler registers only once.
  EXPECT_FALSE(container.RegisterTimelineHandler(&t));
  container.OnNextFrame();
  container.OnNextFrame();
  EXPECT_EQ(2, t.ticks);
  EXPECT_TRUE(container.UnregisterTimelineHandler(&t));
  // After unregistering, frames no longer reach the ticker.
  container.OnNextFrame();
  EXPECT_EQ(2, t.ticks);
}

TEST_F(SouiFixture, NamedIdsAndSearchDepth) {
  const SNamedID ids[] = {{L"a_inner", 65537}, {L"btn_dir_ok", 1}, {L"outer", 65536}};
  // Names in this table give ids to windows whose layout carries no id attribute.
  app->InitXmlNamedID(ids, 3, TRUE);
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<window name='outer'><window name='a_inner'/><window name='btn_dir_ok' id='9'/></window>"));
  EXPECT_EQ(65536, root->FindChildByName(L"outer")->GetID());
  EXPECT_EQ(65537, root->FindChildByName(L"a_inner")->GetID());
  // An explicit id in the layout overrides the table's 1.
  EXPECT_EQ(9, root->FindChildByName(L"btn_dir_ok")->GetID());  // the layout's id wins
  // Depth 1 searches only direct children; a_inner is a grandchild, so it needs depth 2. The same
  // holds for FindChildByID.
  EXPECT_EQ(nullptr, root->FindChildByName(L"a_inner", 1));
  EXPECT_NE(nullptr, root->FindChildByName(L"a_inner", 2));
  EXPECT_EQ(root->FindChildByName(L"a_inner"), root->FindChildByID(65537));
  EXPECT_EQ(nullptr, root->FindChildByID(65537, 1));
  EXPECT_EQ(nullptr, root->FindChildByName(L"nobody"));
  // An unknown element class and malformed XML both make creation fail.
  EXPECT_FALSE(root->CreateChildrenFromXml(L"<nosuchclass/>"));
  EXPECT_FALSE(root->CreateChildrenFromXml(L"<window"));
}
