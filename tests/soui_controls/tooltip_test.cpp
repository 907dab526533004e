// Tooltips: shown after the pointer rests over a window with tip text.
#include <chrono>
#include <thread>

#include "controls_fixture.h"
#include "soui/controls/SListView.h"
#include "soui/controls/SToolTip.h"

using namespace SOUI;

namespace {

// Serves messages (timers included) until done() or a generous limit.
template <class Done>
bool PumpUntil(Done done, int rounds = 400) {
  // Stops as soon as done() holds; with the default 400 rounds and a 5 ms sleep each, the wait is
  // about two seconds plus pumping time.
  for (int i = 0; i < rounds && !done(); ++i) {
    Pump();
    // The sleep lets timers such as the tip's delay come due between pumps, and is skipped once
    // the condition is met.
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asked once more so that a condition reached in the final round still counts as success.
  return done();
}

TEST_F(ControlsFixture, TooltipShowsAfterHoverAndHidesOnPress) {
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<window name='box' pos='0,0,200,100' tip='框'><text name='inner' pos='10,10,100,40' text='x'/></window>"
      L"<button name='btn' pos='0,120,80,150' tip='点击选择导出目录'/>"
      L"<button name='plain' pos='100,120,180,150'/>"));
  root->Move(RECT{0, 0, 300, 200});
  SToolTipCtrl tip;
  ASSERT_TRUE(tip.CreateTip(nullptr));
  // The shown-tip waits below depend on the tip appearing within PumpUntil's rounds after a
  // relayed move.
  tip.SetDelays(1, 0);

  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(20, 130));
  // Each pointer event goes to the frame, so the window tree sees it, and the same point goes to
  // the tip control; every case sends both, frame first.
  tip.RelayMessage(container, nullptr, WM_MOUSEMOVE, Pt(20, 130));
  ASSERT_TRUE(PumpUntil([&] { return tip.IsTipShown(); }));
  EXPECT_EQ(L"点击选择导出目录", tip.GetTipText());
  RECT rc;
  ::GetWindowRect(tip.m_hWnd, &rc);
  // The pointer's y of 130 plus 20 gives 150, which is also the button's bottom edge.
  EXPECT_EQ(150, rc.top);  // below the pointer

  container.DoFrameEvent(WM_LBUTTONDOWN, MK_LBUTTON, Pt(20, 130));
  tip.RelayMessage(container, nullptr, WM_LBUTTONDOWN, Pt(20, 130));
  // The press hides the tip at once, with no pumping needed.
  EXPECT_FALSE(tip.IsTipShown());
  // The release goes to the frame only, to finish the click there.
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(20, 130));

  // A window without its own tip shows its parent's.
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(20, 20));
  tip.RelayMessage(container, nullptr, WM_MOUSEMOVE, Pt(20, 20));
  ASSERT_TRUE(PumpUntil([&] { return tip.IsTipShown(); }));
  EXPECT_EQ(L"框", tip.GetTipText());

  // Over a window with no tip anywhere up the tree: nothing.
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(120, 130));
  tip.RelayMessage(container, nullptr, WM_MOUSEMOVE, Pt(120, 130));
  // Ten rounds (about 50 ms) keeps the check that nothing appears short.
  EXPECT_FALSE(PumpUntil([&] { return tip.IsTipShown(); }, 10));
  tip.DestroyWindow();
}

class TipRows : public SAdapterBase {
 public:
  // Rows are 40 pixels high (from the template), so y = 60 falls in row 1, which spans 40 to 80.
  int getCount() override { return 3; }
  void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) override {
    // Builds children only on an empty item, while the tip is set on every call, so an item reused
    // for another position gets that position's text.
    if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate);
    pItem->SetToolTipText((L"row " + std::to_wstring(position)).c_str());
  }
};

TEST_F(ControlsFixture, TooltipsOfWindowsInsideListRows) {
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<listview name='lv' pos='0,0,-0,-0'><template itemHeight='40'>"
      L"  <text pos='0,0,100,-0' text='name'/><imgbtn name='btn_remove' pos='-30,10,-10,-10' tip='移除文件'/>"
      L"</template></listview>"));
  root->Move(RECT{0, 0, 300, 200});
  auto* adapter = new TipRows;
  Find<SListView>(L"lv")->SetAdapter(adapter);
  // After handing the adapter to the list, the test keeps no reference of its own.
  adapter->Release();
  SToolTipCtrl tip;
  ASSERT_TRUE(tip.CreateTip(nullptr));
  tip.SetDelays(1, 0);
  auto moveTo = [&](int x, int y) {
    container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(x, y));
    tip.RelayMessage(container, nullptr, WM_MOUSEMOVE, Pt(x, y));
  };
  // With a width of 300 the button spans x 270 to 290, and y 50 to 70 within row 1.
  moveTo(280, 60);  // the remove button of row 1
  ASSERT_TRUE(PumpUntil([&] { return tip.IsTipShown(); }));
  EXPECT_EQ(L"移除文件", tip.GetTipText());
  // The text at x 0 to 100 has no tip, so the row item's own "row 1" is used.
  moveTo(20, 60);  // the text of row 1: the row's own tip
  ASSERT_TRUE(PumpUntil([&] { return tip.IsTipShown(); }));
  EXPECT_EQ(L"row 1", tip.GetTipText());
  tip.DestroyWindow();
}

}  // namespace
