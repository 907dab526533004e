// Combo box: the list opens in a popup window, a choice by mouse or keys
// fires 19000 with the index, code sets the selection quietly.
#include "controls_fixture.h"
#include "soui/controls/SComboBox.h"
#include "win32/driver.h"

using namespace SOUI;

namespace {

class ComboTest : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    Load(L"xml_combo", RECT{0, 0, 300, 300});
    com = Find<SComboBox>(L"com");
    com->subscribeEvent(EVT_CB_SELCHANGE, Subscriber(&ComboTest::OnSel, this));
  }
  bool OnSel(EventArgs* e) {
    sels.push_back(static_cast<EventCBSelChange*>(e)->nCurSel);
    return false;  // left for the host's event map too
  }
  SComboBox* com = nullptr;
  std::vector<int> sels;
};

TEST_F(ComboTest, ItemsAndQuietSelectionByCode) {
  EXPECT_EQ(5, com->GetCount());
  EXPECT_EQ(0, com->GetCurSel());
  EXPECT_EQ(SStringW(L"不降噪"), com->GetWindowText());
  EXPECT_EQ(4, com->GetItemData(4));
  EXPECT_TRUE(com->SetCurSel(3));
  EXPECT_FALSE(com->SetCurSel(5));
  EXPECT_EQ(3, com->GetCurSel());
  EXPECT_TRUE(sels.empty());
  EXPECT_EQ(5, com->InsertItem(-1, L"x"));
  EXPECT_TRUE(com->DeleteString(0));
  EXPECT_EQ(2, com->GetCurSel());  // follows its item
  EXPECT_EQ(SStringW(L"高"), com->GetWindowText());
}

TEST_F(ComboTest, MouseChoiceInThePopupFiresTheEvent) {
  ClickCentre(com);
  ASSERT_TRUE(com->IsDroppedDown());
  HWND popup = com->GetDropDownWnd()->m_hWnd;
  ASSERT_NE(nullptr, popup);
  RECT rc;
  ::GetWindowRect(popup, &rc);
  EXPECT_EQ(150, rc.right - rc.left);
  EXPECT_EQ(5 * 30 + 2, rc.bottom - rc.top);
  EXPECT_EQ(40, rc.top);  // just below the box
  // Hover item 2, release on it.
  Win32DriverMouse(popup, WM_MOUSEMOVE, POINT{20, 1 + 2 * 30 + 10}, 0, 0);
  Win32DriverMouse(popup, WM_LBUTTONDOWN, POINT{20, 1 + 2 * 30 + 10}, MK_LBUTTON, 0);
  Win32DriverMouse(popup, WM_LBUTTONUP, POINT{20, 1 + 2 * 30 + 10}, 0, 0);
  Pump();
  EXPECT_FALSE(com->IsDroppedDown());
  EXPECT_FALSE(::IsWindow(popup));
  EXPECT_EQ(2, com->GetCurSel());
  EXPECT_EQ((std::vector<int>{2}), sels);
  EXPECT_EQ(1u, CountEvents(L"19000:com"));  // and the host's event map sees it
}

TEST_F(ComboTest, PressOutsideOrEscapeCancels) {
  ClickCentre(com);
  HWND popup = com->GetDropDownWnd()->m_hWnd;
  Win32DriverMouse(popup, WM_LBUTTONDOWN, POINT{-50, -20}, MK_LBUTTON, 0);
  Pump();
  EXPECT_FALSE(com->IsDroppedDown());
  ClickCentre(com);
  ASSERT_TRUE(com->IsDroppedDown());
  container.DoFrameEvent(WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_FALSE(com->IsDroppedDown());
  EXPECT_EQ(0, com->GetCurSel());
  EXPECT_TRUE(sels.empty());
}

TEST_F(ComboTest, KeysMoveAndChoose) {
  ClickCentre(com);
  ASSERT_TRUE(com->IsDroppedDown());
  container.DoFrameEvent(WM_KEYDOWN, VK_DOWN, 0);
  container.DoFrameEvent(WM_KEYDOWN, VK_DOWN, 0);
  container.DoFrameEvent(WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_FALSE(com->IsDroppedDown());
  EXPECT_EQ(2, com->GetCurSel());
  // Closed: the arrows step through the items; past the ends nothing fires.
  container.DoFrameEvent(WM_KEYDOWN, VK_UP, 0);
  container.DoFrameEvent(WM_KEYDOWN, VK_UP, 0);
  container.DoFrameEvent(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(0, com->GetCurSel());
  EXPECT_EQ((std::vector<int>{2, 1, 0}), sels);
}

}  // namespace
