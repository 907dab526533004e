// Tab control: pages, current page by code and by clicks on the tabs, events.
#include "controls_fixture.h"
#include "soui/controls/SCtrlEvents.h"
#include "soui/controls/STabCtrl.h"

using namespace SOUI;

namespace {

// Logs every completed change as (old, new). It cancels any change whose target page equals
// cancelTo; the default of -1 matches no page.
struct TabLog {
  std::vector<std::pair<int, int>> changed;
  int cancelTo = -1;
  bool OnChanging(EventArgs* e) {
    auto* c = static_cast<EventTabSelChanging*>(e);
    if (c->uNewSel == cancelTo) c->bCancel = TRUE;
    return true;
  }
  bool OnChanged(EventArgs* e) {
    auto* c = static_cast<EventTabSelChanged*>(e);
    changed.push_back({c->uOldSel, c->uNewSel});
    return true;
  }
};

TEST_F(ControlsFixture, TabPagesSwitchByCodeAndByClicks) {
  // With tabWidth 80 and tabHeight 30, tab i covers {80i, 0, 80i + 80, 30}, and pages fill the
  // area below y = 30. curSel='1' opens on the second page.
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<tabctrl name='tab' pos='0,0,300,200' tabHeight='30' tabWidth='80' curSel='1'>"
      L"  <page title='首页'><window name='home' pos='0,0,-0,-0'/></page>"
      L"  <page title='操作页面'><window name='ops' pos='0,0,-0,-0'/></page>"
      L"  <page title='三'/>"
      L"</tabctrl>"));
  root->Move(RECT{0, 0, 300, 200});
  container.UpdateLayout();
  auto* tab = Find<STabCtrl>(L"tab");
  TabLog log;
  tab->subscribeEvent(EVT_TAB_SELCHANGING, Subscriber(&TabLog::OnChanging, &log));
  tab->subscribeEvent(EVT_TAB_SELCHANGED, Subscriber(&TabLog::OnChanged, &log));

  EXPECT_EQ(3, tab->GetItemCount());
  EXPECT_EQ(1, tab->GetCurSel());
  EXPECT_FALSE(tab->GetItem(0)->IsVisible());
  EXPECT_TRUE(tab->GetItem(1)->IsVisible());
  EXPECT_EQ((RECT{0, 30, 300, 200}), tab->GetItem(1)->GetWindowRect());  // below the tab row
  EXPECT_EQ((RECT{80, 0, 160, 30}), tab->GetTabRect(1));

  EXPECT_TRUE(tab->SetCurSel(0));
  container.UpdateLayout();
  EXPECT_TRUE(tab->GetItem(0)->IsVisible());
  EXPECT_FALSE(tab->GetItem(1)->IsVisible());
  EXPECT_EQ((RECT{0, 30, 300, 200}), Find<SWindow>(L"home")->GetWindowRect());
  // Only indexes 0..2 exist, so 3 is refused and the current page stays.
  EXPECT_FALSE(tab->SetCurSel(3));
  EXPECT_TRUE(tab->SetCurSel(L"操作页面"));
  EXPECT_EQ(1, tab->GetCurSel());

  // x = 200 falls in 160..240, the third tab's range.
  Click(200, 15);  // the third tab
  EXPECT_EQ(2, tab->GetCurSel());
  log.cancelTo = 0;
  // x = 40 hits tab 0. OnChanging sets bCancel, so the page stays and no changed event is logged.
  Click(40, 15);  // refused by a handler
  EXPECT_EQ(2, tab->GetCurSel());
  // The entries come from SetCurSel(0), SetCurSel by title and the click on the third tab. Changes
  // made from code fire the changed event too, while the refused click adds nothing.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 2}}), log.changed);

  // Pages added and removed at run time keep the current page.
  EXPECT_EQ(0, tab->InsertItem(L"<page title='新'/>", 0));
  // Inserting at position 0 shifts the current page from index 2 to 3.
  EXPECT_EQ(3, tab->GetCurSel());
  // Index 3 is now the current page itself. The test only requires that some valid, visible page
  // is current afterwards.
  EXPECT_TRUE(tab->RemoveItem(3));
  EXPECT_EQ(3, tab->GetItemCount());
  EXPECT_GE(tab->GetCurSel(), 0);
  EXPECT_TRUE(tab->GetItem(tab->GetCurSel())->IsVisible());
}

}  // namespace
