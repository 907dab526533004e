// The main road a user takes, through the real main window, the real progress,
// result and message-box dialogs and their nested loops (see RoadFixture.h).
#include "RoadFixture.h"

#include <chrono>
#include <thread>

#include "win32/windowing.h"

using namespace roadtest;

namespace {

class MainRoadTest : public RoadTest {};

TEST_P(MainRoadTest, BatchToItsEndThenTheResultDialogByEachButton) {
  struct Case {
    const wchar_t* button;
    const char* name;
    size_t foldersOpened;
  };
  // 前往导出文件位置 ends the dialog with 1 and opens the output folder; the
  // close button just ends it.
  for (const Case& c : {Case{L"btn_dir_ok", "btn_dir_ok", 1}, Case{L"btn_close", "btn_close", 0}}) {
    SCOPED_TRACE(c.name);
    launcher_.launches.clear();
    const int code = RunWithUser([&] {
      AddPictures();
      ClickAt(MainWindow(), L"btn_start");
      CloseResultWith(c.button, L"成功3个，失败0个");
      EXPECT_EQ(3, FakeConverter::calls.load());
      CloseProgram();
    });
    EXPECT_EQ(1, code) << "the close request did not end the program";
    EXPECT_FALSE(IsWindow(mainHwnd_));
    EXPECT_EQ(c.foldersOpened, launcher_.launches.size());
    if (HasFailure()) return;
    NextRound();
  }
}

TEST_P(MainRoadTest, StoppedBatchThenTheResultDialog) {
  const int code = RunWithUser([&] {
    // The first picture converts until the batch is told to stop.
    ASSERT_NO_FATAL_FAILURE(StartHeldBatch());
    ClickAt(Titled(kProgressTitle), L"btn_no");
    // 当前有图片正在处理，是否停止？ answered 确定.
    ASSERT_TRUE(WaitForDialog(kBoxTitle, kTipLayout, L"btn_ok").shown) << "no stop question";
    ClickAt(Titled(kBoxTitle), L"btn_ok");
    CloseResultWith(L"btn_close", L"成功1个，失败2个");
    EXPECT_EQ(1, FakeConverter::calls.load()) << "the pictures after the stop were converted";
    CloseProgram();
  });
  EXPECT_EQ(1, code);
  EXPECT_FALSE(IsWindow(mainHwnd_));
}

TEST_P(MainRoadTest, CloseDuringABatchStopsItAndEndsWithoutAResult) {
  bool resultShown = false;
  const int code = RunWithUser([&] {
    ASSERT_NO_FATAL_FAILURE(StartHeldBatch());
    // The floating ball's and the tray's exit reach the disabled main window this way.
    PostMessageW(mainHwnd_, WM_CLOSE, 0, 0);
    for (int i = 0; i < 1500 && !loopEnded_ && IsWindow(mainHwnd_); ++i) {
      const Seen result = Look(Titled(kBoxTitle), L"btn_close");
      if (result.shown && result.layout == kResultLayout) {
        resultShown = true;
        ClickAt(Titled(kBoxTitle), L"btn_close");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  EXPECT_TRUE(loopEnded_);
  EXPECT_EQ(1, code) << "the close did not end the program";
  EXPECT_FALSE(resultShown) << "a result dialog was shown while closing";
  EXPECT_EQ(1, FakeConverter::calls.load()) << "the batch went on after the close";
  EXPECT_FALSE(IsWindow(mainHwnd_));
  EXPECT_EQ(0, CMainDlg::PeekInstance()->GetStore().GetCount());
}

INSTANTIATE_TEST_SUITE_P(Drivers, MainRoadTest, ::testing::Values(Driver::Headless, Driver::Gtk), DriverName);

}  // namespace
