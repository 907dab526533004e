// A batch interrupted through the real windows: the window system's close
// request on the progress dialog, a stop question or a notice still open when
// the batch ends, and the preview while pictures leave or come back to the
// list (see RoadFixture.h for the user's side).
#include "RoadFixture.h"

#include <chrono>
#include <thread>

#include "app/SDlgProgress.h"
#include "engine/ConvertSettings.h"
#include "soui/IBitmap.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SListView.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/windowing.h"

using namespace roadtest;

namespace {

class BatchInterruptionTest : public RoadTest {
 protected:
  // The lines of a message box, one after the other.
  std::wstring BoxText(HWND box) {
    std::wstring text;
    OnUi([&] {
      auto* host = reinterpret_cast<SOUI::SHostWnd*>(GetWindowLongPtrW(box, GWLP_USERDATA));
      SOUI::SWindow* lines = host ? host->FindChildByName(L"wnd_tip") : nullptr;
      for (size_t i = 0; lines && i < lines->GetChildrenCount(); ++i) text += lines->GetChild(i)->GetWindowText().c_str();
    });
    return text;
  }
  bool BatchRunning() {
    bool running = false;
    OnUi([&] { running = main_->GetEventQueue()->GetCount() > 0; });
    return running;
  }
  // Size of the preview the main window shows (0 x 0 when none).
  SIZE PreviewSize() {
    SIZE size{0, 0};
    OnUi([&] {
      auto* preview = main_->FindChildByName2<SOUI::SImageWnd>(L"img_preview");
      if (preview && preview->GetImage()) size = preview->GetImage()->Size();
    });
    return size;
  }
  int SelectedRow() {
    int row = -2;
    OnUi([&] { row = main_->FindChildByName2<SOUI::SListView>(L"lv_list")->GetSel(); });
    return row;
  }
  // Size of the listed picture of a row.
  SIZE PictureSize(int row) {
    SIZE size{-1, -1};
    OnUi([&] {
      PictureItem item = main_->GetStore().GetAt(row);
      size = SIZE{static_cast<LONG>(item.width), static_cast<LONG>(item.height)};
    });
    return size;
  }
  static bool Same(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }
};

// The window system's close request on the progress dialog (its title's close
// button, Alt+F4) asks whether to stop, as the dialog's own close button does;
// the batch and the disabled main window stay as they are until the answer.
TEST_P(BatchInterruptionTest, TheWindowSystemsCloseOfTheProgressDialogAsksToStop) {
  struct Case {
    const wchar_t* answer;
    const char* name;
    const wchar_t* counts;
    int converted;
  };
  for (const Case& c : {Case{L"btn_no", "declined", L"成功3个，失败0个", 3},
                        Case{L"btn_ok", "confirmed", L"成功1个，失败2个", 1}}) {
    SCOPED_TRACE(c.name);
    const int code = RunWithUser([&] {
      StartHeldBatch();
      RequestClose(Titled(kProgressTitle));
      const Seen question = WaitForBox();
      ASSERT_TRUE(question.shown) << "the close request asked nothing";
      EXPECT_EQ(L"当前有图片正在处理，是否停止？", BoxText(question.hwnd));
      bool mainEnabled = true, progressOpen = false;
      OnUi([&] {
        mainEnabled = IsWindowEnabled(mainHwnd_) != FALSE;
        progressOpen = main_->GetProgressDialog()->IsRunningBatch();
      });
      EXPECT_FALSE(mainEnabled) << "the main window takes input during the batch";
      EXPECT_TRUE(progressOpen) << "the progress dialog went before the answer";
      ClickAt(WindowOf(question.hwnd), c.answer);
      // Once answered, the batch goes on (or stops) from the picture held.
      ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(question.hwnd); })) << "the answer did not end the question";
      FakeConverter::hold = false;
      CloseResultWith(L"btn_close", c.counts);
      EXPECT_EQ(c.converted, FakeConverter::calls.load());
      CloseProgram();
    });
    EXPECT_EQ(1, code);
    if (HasFailure()) return;
    NextRound();
  }
}

// The batch ends while the stop question is open: the question goes, as
// declined, before the result shows; nothing is left behind the result.
TEST_P(BatchInterruptionTest, TheStopQuestionEndsWithTheBatch) {
  const int code = RunWithUser([&] {
    StartHeldBatch();
    ClickAt(Titled(kProgressTitle), L"btn_no");
    const Seen question = WaitForBox();
    ASSERT_TRUE(question.shown) << "no stop question";
    FakeConverter::hold = false;  // the batch runs to its end meanwhile
    const Seen result = WaitToSee(Innermost(), kResultLayout, L"btn_close", L"flush_str2");
    ASSERT_TRUE(result.shown) << "no result dialog";
    bool questionShown = true;
    OnUi([&] { questionShown = IsWindow(question.hwnd) && IsWindowVisible(question.hwnd); });
    EXPECT_FALSE(questionShown) << "the stop question stays behind the result";
    CloseResultWith(L"btn_close", L"成功3个，失败0个");
    EXPECT_EQ(3, FakeConverter::calls.load());
    CloseProgram();
  });
  EXPECT_EQ(1, code);
}

// A notice still open when the batch ends (the size-limit tip) waits under the
// result: it takes no input while the result is over it, and answers once the
// result has gone.
TEST_P(BatchInterruptionTest, ANoticeUnderTheResultAnswersOnceOnTop) {
  // The first picture is refused at 400 % (8004 pixels wide), the tip comes.
  WriteBmp(files_[0], 2001, 2);
  const int code = RunWithUser([&] {
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(mainHwnd_) && IsWindowEnabled(mainHwnd_); }));
    FakeConverter::hold = true;
    AddPictures();
    ClickAt(MainWindow(), L"com_enlarge");  // opens the list; its keys go through the combo box
    PressKeys(MainWindow(), {{VK_END, "End"}, {VK_RETURN, "Return"}});
    ASSERT_TRUE(WaitUntil([&] { return main_->GetConvertSettings().scaleRatio == 4.0; })) << "400 % not chosen";
    ClickAt(MainWindow(), L"btn_start");
    const Seen tip = WaitForBox();
    ASSERT_TRUE(tip.shown) << "no size-limit tip";
    EXPECT_EQ(L"放大后的图片尺寸超出8000px限制值，请调低放大倍数。", BoxText(tip.hwnd));
    ASSERT_TRUE(WaitUntil([] { return FakeConverter::calls.load() == 1; }));
    FakeConverter::hold = false;  // the batch ends under the open tip
    const Seen result = WaitToSee(Innermost(), kResultLayout, L"btn_close", L"flush_str2");
    ASSERT_TRUE(result.shown) << "no result dialog";
    EXPECT_EQ(L"成功2个，失败1个", result.text);
    bool tipShown = false, tipEnabled = true;
    OnUi([&] {
      tipShown = IsWindowVisible(tip.hwnd) != FALSE;
      tipEnabled = IsWindowEnabled(tip.hwnd) != FALSE;
    });
    EXPECT_TRUE(tipShown);
    EXPECT_FALSE(tipEnabled) << "the tip takes input under the result";
    ClickAt(WindowOf(result.hwnd), L"btn_close");
    // On top again, the tip answers.
    const Seen again = WaitForBox();
    ASSERT_TRUE(again.shown) << "the tip does not come back on top";
    EXPECT_EQ(tip.hwnd, again.hwnd);
    ClickAt(WindowOf(tip.hwnd), L"btn_ok");
    EXPECT_TRUE(MainWindowAnswers());
    CloseProgram();
  });
  EXPECT_EQ(1, code);
}

// The preview shows the selected picture: after the selected one is removed,
// and after an already listed picture is added again (which selects it).
TEST_P(BatchInterruptionTest, ThePreviewFollowsTheSelection) {
  const int code = RunWithUser([&] {
    AddPictures();
    ASSERT_TRUE(WaitUntil([&] { return !Same(PreviewSize(), SIZE{0, 0}); }));
    ASSERT_EQ(2, SelectedRow());
    EXPECT_TRUE(Same(PictureSize(2), PreviewSize()));
    // Remove the selected last row: the new last row is selected and shown.
    ClickRemoveOnRow(2);
    const Seen box = WaitForBox();
    ASSERT_TRUE(box.shown) << "no remove question";
    ClickAt(WindowOf(box.hwnd), L"btn_ok");
    ASSERT_TRUE(WaitUntil([&] { return main_->GetStore().GetCount() == 2 && IsWindowEnabled(mainHwnd_); }));
    EXPECT_EQ(1, SelectedRow());
    EXPECT_TRUE(Same(PictureSize(1), PreviewSize())) << "the preview still shows the removed picture";

    // Add the first picture again: its row is selected, and shown.
    OnUi([&] { chosen_ = {files_[0]}; });
    ClickAt(MainWindow(), L"btn_addFile");
    ASSERT_TRUE(WaitUntil([&] { return SelectedRow() == 0; })) << "the listed picture was not selected";
    EXPECT_EQ(2, main_->GetStore().GetCount());
    EXPECT_TRUE(Same(PictureSize(0), PreviewSize())) << "the preview stays on the picture selected before";

    // Drop the second one again (dropped files reach the headless driver only as injected drops).
    if (GetParam() == Driver::Headless) {
      OnUi([&] {
        RECT list = main_->FindChildByName(L"lv_list")->GetWindowRect();
        HeadlessDropFiles(mainHwnd_, {files_[1].wstring()}, POINT{(list.left + list.right) / 2, list.bottom - 10});
      });
      ASSERT_TRUE(WaitUntil([&] { return SelectedRow() == 1; })) << "the dropped picture was not selected";
      EXPECT_TRUE(Same(PictureSize(1), PreviewSize())) << "the preview stays on the picture selected before";
    }
    CloseProgram();
  });
  EXPECT_EQ(1, code);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BatchInterruptionTest,
                         ::testing::Values(Driver::Headless, Driver::Gtk, Driver::GtkOpenbox), DriverName);

}  // namespace
