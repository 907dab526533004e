// The main window closing with an empty queue, during a load and during a
// batch; clearing while idle and while busy; removing rows; stopping a
// batch. Message-box answers are scripted.
#include <gtest/gtest.h>

#include "MainWndFixture.h"
#include "app/dialogs_testing.h"
#include "foundation/MainWnd.h"
#include "app/SDlgLoading.h"
#include "app/TipDialog.h"
#include "engine/WorkerMessages.h"
#include "soui/controls/SListView.h"
#include "soui/controls/STabCtrl.h"
#include "win32/win32_testing.h"
#include "win32/windowing.h"

using namespace apptest;

namespace {

// Each test's TearDown releases the converter's hold before the base teardown, so a conversion
// held in FakeConverter can end.
class CloseClearTest : public OutputFolderTest {
 protected:
  void TearDown() override {
    FakeConverter::hold = false;
    MainWndTest::TearDown();
    // Destroying the main window posts WM_QUIT. DrainQuit removes every one of these so that a
    // later test's pumping loop does not take it.
    DrainQuit();
  }
  // Destroying the main window ends the application's loop; the tests keep pumping.
  static void DrainQuit() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  // Writes p0.bmp to p{n-1}.bmp, each 4 x 4, into pictures and returns their paths in that order.
  std::vector<fs::path> Pictures(int n) {
    std::vector<fs::path> files;
    for (int i = 0; i < n; ++i) {
      files.push_back(pictures / ("p" + std::to_string(i) + ".bmp"));
      WriteBmp(files.back(), 4, 4);
    }
    return files;
  }
  // Adds pictures and serves the loads to their end.
  void AddLoaded(int n) {
    AddFiles(Pictures(n));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(static_cast<size_t>(n), Rows().size());
  }
  SDlgLoading* Overlay() { return main->GetWaitOverlay(); }
  std::wstring OverlayText() { return Overlay()->FindChildByName(L"text_describe")->GetWindowText().c_str(); }
  bool OverlayShown() { return Overlay()->IsWindowVisible(); }
  int Page() { return main->FindChildByName2<SOUI::STabCtrl>(L"tab_main")->GetCurSel(); }
  // A folder that does not exist counts as empty.
  bool Empty(const fs::path& dir) { return !fs::exists(dir) || fs::is_empty(dir); }
  void WriteLog() { WriteFile(home.dataDir / "qvError.log", "x\r\n"); }
};

TEST_F(CloseClearTest, ClosingWithNothingQueuedGoesAtOnce) {
  AddLoaded(2);
  ASSERT_FALSE(Empty(home.dataDir / "preview"));
  WriteLog();
  // With nothing queued, the close completes inside the click. The window is gone and temp,
  // preview and the error log are cleared, all with no box asked.
  Click(L"btn_close");
  EXPECT_FALSE(main->IsWindow());
  EXPECT_TRUE(Empty(home.dataDir / "temp"));
  EXPECT_TRUE(Empty(home.dataDir / "preview"));
  EXPECT_FALSE(fs::exists(home.dataDir / "qvError.log"));
  EXPECT_EQ(0, main->GetStore().GetCount());
  EXPECT_TRUE(TakeTipDialogCalls().empty());
  // A late worker finds no main window: nothing is sent, so it keeps what it would have handed over.
  EXPECT_EQ(GetMainWndHandle(), nullptr);
  // With no main window, the send reports failure, so the worker keeps what it would have handed
  // over.
  EXPECT_FALSE(SendMainWndMessage(WM_USER + 300, 0, 0));
}

TEST_F(CloseClearTest, ClosingDuringALoadWaitsForTheRunningRead) {
  // The load worker blocks in its first send until this thread serves
  // messages, so the queue is busy when the close arrives.
  AddFiles(Pictures(4));
  ASSERT_GT(main->GetEventQueue()->GetCount(), 0);
  WriteLog();
  // The tray exit only starts the close while a load is running: the window stays with the closing
  // overlay, and its close button is hidden.
  SendMessageW(main->m_hWnd, WM_COMMAND, 43, 0);  // the tray menu's exit
  EXPECT_TRUE(main->IsWindow());
  EXPECT_TRUE(OverlayShown());
  EXPECT_EQ(L"正在关闭程序...", OverlayText());
  EXPECT_FALSE(Overlay()->FindChildByName(L"btn_close")->IsVisible());
  // The error log is removed at once, before the running read ends.
  EXPECT_FALSE(fs::exists(home.dataDir / "qvError.log"));

  ASSERT_TRUE(PumpUntil([&] { return !main->IsWindow(); }));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(0, main->GetStore().GetCount());
  EXPECT_TRUE(Empty(home.dataDir / "preview"));
  EXPECT_EQ(0, main->GetEventQueue()->GetCount());
}

TEST_F(CloseClearTest, ClosingDuringABatchStopsItAndShowsNoResult) {
  AddLoaded(3);
  FakeConverter::hold = true;  // the first picture converts until the batch is told to stop
  bool overlaySeen = false;
  ScriptDialogs({OnProgress([&](SOUI::SHostWnd*) {
                   // Waits up to 2000 x 5 ms, 10 seconds, until the first picture has started
                   // converting, so the close arrives mid-picture.
                   for (int i = 0; i < 2000 && FakeConverter::calls == 0; ++i)
                     std::this_thread::sleep_for(std::chrono::milliseconds(5));
                   // The floating ball's menu posts the close; here it is handled at once.
                   SendMessageW(main->m_hWnd, WM_CLOSE, 0, 0);
                   overlaySeen = OverlayShown() && OverlayText() == L"正在关闭程序...";
                 }),
                 OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_close"); })});
  Click(L"btn_start");
  ASSERT_TRUE(PumpUntil([&] { return !main->IsWindow(); }));
  EXPECT_TRUE(overlaySeen);
  // The held picture finishes; the batch then stops before the next one.
  EXPECT_EQ(1, FakeConverter::calls.load()) << "the batch stops after the picture being converted";
  const std::vector<DialogSeen> seen = TakeDialogsSeen();
  ASSERT_EQ(1u, seen.size()) << "no result dialog while closing";
  EXPECT_EQ(L"LAYOUT:XML_PROGRESS", seen[0].layout);
  EXPECT_EQ(0, main->GetStore().GetCount());
  EXPECT_TRUE(Empty(home.dataDir / "preview"));
}

TEST_F(CloseClearTest, ClearingWhileIdle) {
  // With no rows there is no question, so nothing is recorded.
  Click(L"btn_empty");  // an empty list asks nothing
  EXPECT_TRUE(TakeTipDialogCalls().empty());

  AddLoaded(3);
  ASSERT_EQ(1, Page());
  SetMessageBoxScript({2});  // "取消"
  Click(L"btn_empty");
  EXPECT_EQ(3u, Rows().size());

  SetMessageBoxScript({1});
  Click(L"btn_empty");
  // Two identical questions were recorded: the one declined with answer 2 and the one accepted
  // with answer 1.
  EXPECT_EQ(Lines(TakeTipDialogCalls()), (std::vector<std::wstring>(2, L"是否清空整个列表？")));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(0, main->GetStore().GetCount());
  EXPECT_EQ(0, Page());
  EXPECT_EQ(L"源图片文件（0）", TextOf(L"text_filenum"));
  EXPECT_FALSE(OverlayShown());
  EXPECT_TRUE(Empty(home.dataDir / "preview"));
  EXPECT_TRUE(main->IsWindow());
}

TEST_F(CloseClearTest, ClearingWhileBusyShowsTheOverlayUntilTheRunningReadEnds) {
  AddFiles(Pictures(4));
  ASSERT_GT(main->GetEventQueue()->GetCount(), 0);
  SetMessageBoxScript({1});
  Click(L"btn_empty");
  // The overlay says the list is being cleared, and its close button is hidden, until the running
  // read ends.
  EXPECT_TRUE(OverlayShown());
  EXPECT_EQ(L"正在清空列表数据...", OverlayText());
  EXPECT_FALSE(Overlay()->FindChildByName(L"btn_close")->IsVisible());

  ASSERT_TRUE(PumpUntil([&] { return !OverlayShown(); }));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(0, main->GetStore().GetCount());
  EXPECT_EQ(0, Page());
  EXPECT_TRUE(main->IsWindow());
}

TEST_F(CloseClearTest, NoOverlayOverAMinimisedWindow) {
  ShowWindow(main->m_hWnd, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(main->m_hWnd));
  AddFiles(Pictures(3));
  ASSERT_GT(main->GetEventQueue()->GetCount(), 0);
  SetMessageBoxScript({1});
  Click(L"btn_empty");
  // With the main window minimised, a busy clear shows no overlay, neither at the start nor at the
  // end.
  EXPECT_FALSE(OverlayShown());
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(OverlayShown());
}

TEST_F(CloseClearTest, RemovingTheSelectedLastRowSelectsTheNewLastRow) {
  AddLoaded(3);
  auto* list = main->FindChildByName2<SOUI::SListView>(L"lv_list");
  ASSERT_NE(nullptr, list);
  list->SetSel(2, FALSE);

  SetMessageBoxScript({2});
  // Answer 2 keeps the row, and OnItemRemove reports false.
  EXPECT_FALSE(main->OnItemRemove(2));
  EXPECT_EQ(3u, Rows().size());

  SetMessageBoxScript({1});
  EXPECT_TRUE(main->OnItemRemove(2));
  EXPECT_EQ(Lines(TakeTipDialogCalls()), (std::vector<std::wstring>(2, L"是否从列表中移除该图片？")));
  ASSERT_EQ(2u, Rows().size());
  EXPECT_EQ(2, main->GetStore().GetCount());
  // Removing the selected last row moves the selection from 2 to the new last row, 1. The
  // settings' selected source follows it.
  EXPECT_EQ(1, list->GetSel());
  EXPECT_EQ(main->GetStore().GetAt(1).sourcePath, main->GetConvertSettings().selectedSource);
  EXPECT_EQ(L"源图片文件（2）", TextOf(L"text_filenum"));
  EXPECT_EQ(1, Page());
}

TEST_F(CloseClearTest, RemovingTheOnlyRowShowsTheHomePage) {
  AddLoaded(1);
  ASSERT_EQ(1, Page());
  const PictureItem item = main->GetStore().GetAt(0);
  SetMessageBoxScript({1});
  EXPECT_TRUE(main->OnItemRemove(0));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(0, Page());
  EXPECT_EQ(L"源图片文件（0）", TextOf(L"text_filenum"));
  // Removing the row also deletes its preview file.
  EXPECT_FALSE(fs::exists(fs::path(item.previewPath.c_str())));
}

TEST_F(CloseClearTest, StoppingABatch) {
  AddLoaded(3);
  // Answered "取消": the batch goes on to its end.
  FakeConverter::hold = true;
  SetMessageBoxScript({2});
  bool refused = false;
  ScriptDialogs({OnProgress([&](SOUI::SHostWnd*) {
                   // Answer 2 makes ConfirmStop return false. The hold is released in the same
                   // callback, so all 3 pictures convert.
                   refused = !main->ConfirmStop();
                   FakeConverter::hold = false;
                 }),
                 OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_close"); })});
  Click(L"btn_start");
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(refused);
  EXPECT_EQ(3, FakeConverter::calls.load());
  // The stop question's two lines are expected together as a single entry.
  EXPECT_EQ(Lines(TakeTipDialogCalls()), std::vector<std::wstring>{L"当前有图片正在处理，|是否停止？"});

  // Confirmed: "正在停止处理..." until the picture being converted is done.
  FakeConverter::calls = 0;
  FakeConverter::hold = true;
  SetMessageBoxScript({1});
  std::wstring during;
  // Waits for the first picture to start converting, then confirms the stop while it is still
  // held. The overlay shows until that picture is done.
  ScriptDialogs({OnProgress([&](SOUI::SHostWnd*) {
                   for (int i = 0; i < 2000 && FakeConverter::calls == 0; ++i)
                     std::this_thread::sleep_for(std::chrono::milliseconds(5));
                   EXPECT_TRUE(main->ConfirmStop());
                   during = OverlayShown() ? OverlayText() : L"<hidden>";
                 }),
                 OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_close"); })});
  Click(L"btn_start");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(L"正在停止处理...", during);
  EXPECT_FALSE(OverlayShown());
  EXPECT_EQ(1, FakeConverter::calls.load());

  // The overlay's stop request does nothing while the queue is empty.
  EXPECT_EQ(0, SendMessageW(main->m_hWnd, WM_BATCH_STOP, 0, 0));
  EXPECT_TRUE(main->GetEventQueue()->converter.running.load() == false);
}

}  // namespace
