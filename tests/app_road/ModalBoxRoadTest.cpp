// A message box holds the main window: whatever the window manager does with
// a click on the held window, the box stays the window the keys go to.
#include "RoadFixture.h"

using namespace roadtest;

namespace {

class ModalBoxRoadTest : public RoadTest {};

// A click on the main window behind the remove question (openbox focuses what
// is clicked) leaves the question active: Escape then answers it.
TEST_P(ModalBoxRoadTest, AClickOnTheHeldWindowLeavesTheBoxActive) {
  const int code = RunWithUser([&] {
    AddPictures();
    ClickRemoveOnRow(0);
    const Seen box = WaitForBox();
    ASSERT_TRUE(box.shown) << "no remove question";
    const unsigned long boxXid = XWindowOf(box.hwnd);
    ASSERT_NE(0ul, boxXid);
    ASSERT_TRUE(WaitUntil([&] { return IsActive(boxXid); })) << "the question did not open active";
    const long before = ActiveChanges();
    // Below the box, on the empty part of the list.
    const Seen list = Look(MainWindow(), L"lv_list");
    ClickAtPoint(mainHwnd_, POINT{(list.control.left + list.control.right) / 2, list.control.bottom - 10});
    // Openbox has acted on the click once the active window has changed; the
    // box must be active again after that.
    EXPECT_TRUE(WaitUntil([&] { return ActiveChanges() > before && IsActive(boxXid); }))
        << "the held main window stays active";
    PressKeys(WindowOf(box.hwnd), {{VK_ESCAPE, "Escape"}});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(box.hwnd); })) << "Escape did not reach the question";
    EXPECT_EQ(3, main_->GetStore().GetCount()) << "Escape removed the picture";
    EXPECT_TRUE(MainWindowAnswers());
    CloseProgram();
  });
  EXPECT_EQ(1, code);
}

// Without a window manager nothing moves the focus on a click; the headless
// driver has no window manager at all.
INSTANTIATE_TEST_SUITE_P(Drivers, ModalBoxRoadTest, ::testing::Values(Driver::GtkOpenbox), DriverName);

}  // namespace
