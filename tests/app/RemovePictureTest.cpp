// Removing a picture: the real confirmation box holds the main window while it
// is open, the picture goes by its source path, and the tile view follows the
// store. The tile adapter on the main window's tile view.
#include <gtest/gtest.h>

#include <set>

#include "MainWndFixture.h"
#include "app/FileListAdapters.h"
#include "app/SDlgTip.h"
#include "app/SingleInstance.h"
#include "app/dialogs_testing.h"
#include "engine/ThumbnailStore.h"
#include "foundation/ProgramPaths.h"
#include "soui/SWnd.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SListView.h"
#include "win32/drivers.h"
#include "win32/win32_testing.h"
#include "win32/windowing.h"

using namespace apptest;

namespace {

SOUI::SWindow* RemoveButtonOfRow(CMainDlg* main, int row) {
  auto* list = main->FindChildByName2<SOUI::SListView>(L"lv_list");
  SOUI::SItemPanel* panel = list ? list->GetItemPanel(row) : nullptr;
  return panel ? panel->FindChildByName(L"btn_remove") : nullptr;
}

class RemovePictureTest : public MainWndTest {
 protected:
  // Three read pictures a, b and c, listed.
  void AddThree() {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) WriteBmp(pictures / name, 4, 3);
    AddFiles({pictures / "a.bmp", pictures / "b.bmp", pictures / "c.bmp"});
    ASSERT_TRUE(WaitIdle());
    ::UpdateWindow(main->m_hWnd);
  }
  std::vector<std::wstring> RowNames() {
    std::vector<std::wstring> names;
    for (const FileListRow& r : Rows()) names.push_back(r.name.c_str());
    return names;
  }
  std::vector<std::wstring> StoreNames() {
    std::vector<std::wstring> names;
    for (int i = 0; i < main->GetStore().GetCount(); ++i) names.push_back(main->GetStore().GetAt(i).fileName.c_str());
    return names;
  }
};

// The box runs for real and is answered by clicks. While it is open the user
// clicks on the main window (clearing the list, or removing the same row
// again); the main window is disabled under its box, so those clicks change
// nothing and "确定" removes the picture the box was opened for. If a click got
// through, the nested box it opens is confirmed too, as a user would.
TEST_F(RemovePictureTest, TheBoxHoldsTheMainWindowAndRemovesItsOwnPicture) {
  const std::pair<const char*, std::function<SOUI::SWindow*(CMainDlg*)>> meanwhile[] = {
      {"clear the list", [](CMainDlg* m) { return m->FindChildByName(L"btn_empty"); }},
      {"remove the same row again", [](CMainDlg* m) { return RemoveButtonOfRow(m, 1); }},
  };
  for (const auto& [what, target] : meanwhile) {
    SCOPED_TRACE(what);
    AddThree();
    SetTipDialogUsesToolkit(true);
    std::set<HWND> boxes;
    bool mainDisabled = false;
    HWND owner = nullptr;
    auto confirm = [&](SOUI::SHostWnd* box) {
      boxes.insert(box->m_hWnd);
      InjectClick(box->m_hWnd, box->FindChildByName(L"btn_ok"));
    };
    ScriptDialogs({DialogAnswer{L"LAYOUT:XML_TIP",
                                [&, target = target](SOUI::SHostWnd* box) {
                                  boxes.insert(box->m_hWnd);
                                  mainDisabled = !::IsWindowEnabled(main->m_hWnd);
                                  owner = ::GetWindow(box->m_hWnd, GW_OWNER);
                                  InjectClick(main->m_hWnd, target(main));
                                }},
                   DialogAnswer{L"LAYOUT:XML_TIP", confirm}, DialogAnswer{L"LAYOUT:XML_TIP", confirm}});
    InjectClick(main->m_hWnd, RemoveButtonOfRow(main, 1));
    ASSERT_TRUE(PumpUntil([&] { return RowNames().size() < 3; }));
    EXPECT_TRUE(mainDisabled);
    EXPECT_EQ(owner, main->m_hWnd);
    EXPECT_TRUE(::IsWindowEnabled(main->m_hWnd));
    EXPECT_EQ(boxes.size(), 1u) << "a second box opened under the first";
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"a.bmp", L"c.bmp"}));
    EXPECT_EQ(StoreNames(), RowNames());
    SetTipDialogUsesToolkit(false);
    ScriptDialogs({});
    SetMessageBoxScript({1});
    Click(L"btn_empty");
    ASSERT_TRUE(WaitIdle());
  }
}

// The box is asked only for an index that names the same picture in the list
// and in the store.
TEST_F(RemovePictureTest, AnIndexThatNamesNoPictureInBothRemovesNothing) {
  AddThree();
  // The store loses a (as a worker does with a picture it cannot read) before the list hears of it.
  main->GetStore().RemoveBySource(main->GetStore().GetAt(0).sourcePath);
  for (int index : {-1, 0, 1, 2, 3}) {
    SCOPED_TRACE(index);
    SetMessageBoxScript({1});
    EXPECT_FALSE(main->OnItemRemove(index));
    EXPECT_TRUE(TakeTipDialogCalls().empty());
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"a.bmp", L"b.bmp", L"c.bmp"}));
  }
  SetMessageBoxScript({});
}

// A picture that cannot be read leaves both views: no tile stays behind for it.
TEST_F(RemovePictureTest, AnUnreadablePictureLeavesNoTileBehind) {
  WriteBmp(pictures / "a.bmp", 4, 3);
  WriteFile(pictures / "broken.bmp", "BM not a picture");
  Click(L"btn_listStyleChange");  // the tiles
  AddFiles({pictures / "a.bmp", pictures / "broken.bmp"});
  ASSERT_TRUE(WaitIdle());
  auto* tiles = main->FindChildByName2<SOUI::STileView>(L"tv_thumb");
  ASSERT_NE(tiles, nullptr);
  ::UpdateWindow(main->m_hWnd);
  EXPECT_EQ(main->GetStore().GetCount(), 1);
  EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"a.bmp"}));
  EXPECT_EQ(tiles->GetVisibleItemCount(), 1u);
  EXPECT_EQ(tiles->GetItemPanel(1), nullptr);
}

// A second start raises the main window; a box running over it stays in
// front and keeps the keyboard.
TEST_F(RemovePictureTest, ASecondStartRaisesTheBoxOverTheMainWindow) {
  AddThree();
  SetTipDialogUsesToolkit(true);
  HWND box = nullptr, activeAfterRaise = nullptr;
  ScriptDialogs({DialogAnswer{L"LAYOUT:XML_TIP", [&](SOUI::SHostWnd* b) {
                                box = b->m_hWnd;
                                ::SetActiveWindow(main->m_hWnd);  // the user worked elsewhere meanwhile
                                RaiseRunningMainWindow();
                                activeAfterRaise = ::GetActiveWindow();
                                FireButton(b, L"btn_no");
                              }}});
  Click(L"btn_empty");
  EXPECT_NE(box, nullptr);
  EXPECT_EQ(activeAfterRaise, box);
  EXPECT_EQ(Rows().size(), 3u);
}

}  // namespace
