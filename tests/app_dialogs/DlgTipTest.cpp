// The message box on the real "LAYOUT:XML_TIP": its geometry by a table of
// texts (with a fixed text measurer), its end codes by buttons, keys and the
// modal-dialog stack, and the test script as its entry point takes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../support/answer_box_by_key.h"
#include "../support/soui_test_app.h"
#include "../support/test_window_class.h"
#include "app/ModalDlgStack.h"
#include "app/SDlgTip.h"
#include "app/TipDialog.h"
#include "app/dialogs_testing.h"
#include "foundation/WindowUtil.h"
#include "soui/SApp.h"
#include "soui/SAttrParse.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/win32_testing.h"
#include "win32/windowing.h"

using namespace SOUI;

namespace {

// Texts measure by this table; anything else 50 x 17.
const std::map<std::wstring, SIZE> kSizes = {
    {L"确定", {40, 17}}, {L"取消", {30, 17}}, {L"下载软件", {60, 17}}, {L"short", {100, 17}},
    {L"second", {120, 17}}, {L"w300", {300, 17}}, {L"w400", {400, 17}}, {L"w260", {260, 17}},
    {L"w5000", {5000, 17}},
};

// Fixture for the whole suite: one headless driver and one TestSouiApp are shared by every test.
// Each test starts with the table measurer installed. Teardown undoes every global the tests
// touch, so no test's state reaches the next.
class DlgTipTest : public ::testing::Test {
 protected:
  // The driver is started before the app is made. TearDownTestSuite undoes this in reverse order:
  // it deletes the app, then unsets the driver.
  static void SetUpTestSuite() {
    Win32StartHeadlessDriver();
    app = new TestSouiApp(true);
  }
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
    Win32UseDriver(nullptr);
  }
  void SetUp() override {
    // Looks the text up in kSizes, so "确定" measures 40 x 17 and any text not in the table measures
    // 50 x 17. Tests that want real measurement set the measurer to nullptr themselves, and the
    // next SetUp puts the table back.
    SDlgTip::SetTextMeasurer([](const SStringW& text, SWindow*) {
      auto it = kSizes.find(text.c_str());
      return it == kSizes.end() ? SIZE{50, 17} : it->second;
    });
  }
  // Resets the measurer, the toolkit flag and the script, and drains the recorded calls. The last
  // check fails the test if a box it ran left itself on the modal-dialog stack.
  void TearDown() override {
    SDlgTip::SetTextMeasurer(nullptr);
    SetTipDialogUsesToolkit(false);
    SetMessageBoxScript({});
    TakeTipDialogCalls();
    EXPECT_TRUE(CModalDlgStack::Instance()->IsEmpty());
  }
  // Opens the box's window and lays it out as WM_INITDIALOG does, without a loop.
  static void Open(SDlgTip& box) {
    // A fatal assertion here returns only from Open, not from the calling test. The caller carries
    // on, and its later checks fail on the box.
    ASSERT_NE(box.Create(), nullptr);
    EXPECT_EQ(box.SendMessage(WM_INITDIALOG), 1);
    // No message loop runs, so the layout that WM_INITDIALOG sets up is applied here by hand
    // before any rect is read.
    box.GetRoot()->UpdateLayout();
  }
  static SIZE Size(const RECT& rc) { return SIZE{rc.right - rc.left, rc.bottom - rc.top}; }
  // Reads the width and height the layout declares, not the laid-out rect. This is why the tests
  // can compare against values such as -1 and 0.
  static SIZE LayoutSize(SWindow* w) { return SIZE{w->GetLayoutParam().width, w->GetLayoutParam().height}; }

  static TestSouiApp* app;
};
TestSouiApp* DlgTipTest::app = nullptr;

// window is the expected outer size of the box. An empty icon or an empty no means no icon or no
// second button.
struct GeometryCase {
  const char* what;
  std::vector<std::wstring> lines;
  std::wstring icon, no;
  SIZE window;
};

TEST_F(DlgTipTest, SizesItselfToItsTexts) {
  // Worked numbers: the box is 164 high with no lines, and each line adds 24 (188, 212). An icon
  // adds 65 (164 to 229, 188 to 253). The width stays 340 up to the w260 line. The w300 and w400
  // lines give 430 and 490, and both together give 520. A w5000 line is capped at the 1920-pixel
  // work-area width.
  const GeometryCase cases[] = {
      {"no lines", {}, L"", L"取消", {340, 164}},
      {"no lines, icon", {}, L"skin.icon.success", L"取消", {340, 229}},
      {"one short line", {L"short"}, L"", L"取消", {340, 188}},
      {"two lines", {L"short", L"second"}, L"", L"取消", {340, 212}},
      {"a line of 260 fits", {L"w260"}, L"", L"", {340, 188}},
      {"a line of 300 widens", {L"w300"}, L"", L"取消", {430, 188}},
      {"a line of 400 widens", {L"w400"}, L"", L"取消", {490, 188}},
      {"each line widens the last width", {L"w300", L"w400"}, L"", L"取消", {520, 212}},
      {"icon and a line", {L"short"}, L"skin.icon.fail", L"", {340, 253}},
      // The default monitor's work area is 1920 x 1040.
      {"a line wider than the work area", {L"w5000"}, L"", L"取消", {1920, 188}},
      {"a line after it", {L"w5000", L"w300"}, L"", L"取消", {1920, 212}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The constructor takes at most two lines. An empty case passes empty strings, which the box
    // drops, so the column ends with no children.
    SDlgTip box(L"提示", c.lines.size() > 0 ? c.lines[0].c_str() : L"", c.lines.size() > 1 ? c.lines[1].c_str() : L"",
                c.icon.c_str(), L"确定", c.no.c_str());
    Open(box);
    EXPECT_TRUE(box.IsLaidOut());
    const SIZE size = Size(box.GetWindowRect());
    EXPECT_EQ(size.cx, c.window.cx);
    EXPECT_EQ(size.cy, c.window.cy);
    EXPECT_EQ(box.FindChildByName(L"title_name")->GetWindowText(), L"提示");
    // One read-only line window per line, in order.
    SWindow* column = box.FindChildByName(L"wnd_tip");
    // ASSERT rather than EXPECT, because the loop below indexes the column's children by the
    // lines' count.
    ASSERT_EQ(column->GetChildrenCount(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_TRUE(column->GetChild(i)->IsClass(L"edit"));
      EXPECT_EQ(column->GetChild(i)->GetWindowText(), c.lines[i].c_str());
    }
    // Two lines align left; zero or one line is centred.
    EXPECT_EQ(box.FindChildByName(L"win_txt")->GetLayoutOwner().gravity,
              ParseGravity(c.lines.size() >= 2 ? L"left" : L"center"));
    const SIZE img = LayoutSize(box.FindChildByName(L"img_tip"));
    const SIZE pad = LayoutSize(box.FindChildByName(L"win_padding"));
    // The icon image declares width -1 and the padding 9 when there is an icon; both declare 0
    // without one.
    EXPECT_EQ(img.cx, c.icon.empty() ? 0 : -1);
    EXPECT_EQ(pad.cx, c.icon.empty() ? 0 : 9);
    EXPECT_TRUE(box.FindChildByName(L"btn_close")->IsVisible());
    // Each case's box lives on the stack for one iteration only, so its window is destroyed before
    // the box is.
    box.DestroyWindow();
  }
}

// Appends piece until the text is long enough, then cuts it to exactly length. For example,
// Repeat(L"ab", 5) gives "ababa".
std::wstring Repeat(const std::wstring& piece, size_t length) {
  std::wstring text;
  while (text.size() < length) text += piece;
  text.resize(length);
  return text;
}

// Edges count as inside, so a rect equal to out passes.
bool Inside(const RECT& in, const RECT& out) {
  return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}

std::string Str(const RECT& rc) {
  return std::to_string(rc.left) + "," + std::to_string(rc.top) + " - " + std::to_string(rc.right) + "," +
         std::to_string(rc.bottom);
}

// A monitor: its whole area and its work area 40 pixels shorter.
Win32Monitor Screen(RECT rc, bool primary = false) {
  // For example, Screen({0, 0, 1024, 768}) has the work area {0, 0, 1024, 728}.
  return Win32Monitor{rc, RECT{rc.left, rc.top, rc.right, rc.bottom - 40}, primary};
}

// Texts as the program draws them: the box never leaves the work area of the
// monitor it is shown on, lines too wide for it wrap, and a text taller than
// the work area is cut.
TEST_F(DlgTipTest, LongTextsWrapAndTheBoxStaysOnTheWorkArea) {
  // Real measurement, so wrapping and cutting follow the widths the text actually draws at.
  SDlgTip::SetTextMeasurer(nullptr);
  // A static local, so the class is registered once even if this test body runs again in the same
  // process.
  static const bool registered = RegisterTestWindowClass(L"DlgTipTestParent", DefWindowProcW);
  ASSERT_TRUE(registered);
  const std::wstring han = Repeat(L"图片处理失败，请检查输出目录是否存在并且可以写入。", 300);
  const std::wstring latin = Repeat(L"The picture could not be written to the output folder. ", 300);
  struct Case {
    const char* what;
    std::vector<Win32Monitor> monitors;  // empty: one of 1920 x 1080
    RECT parent;                         // empty: no parent
    std::wstring line1, line2;
    bool cut;
  } cases[] = {
      {"a line of 300 characters", {}, {}, han, L"", false},
      {"two long lines", {}, {}, latin, han, false},
      {"a small monitor", {Screen({0, 0, 1024, 768}, true)}, {}, han, L"", false},
      {"over a parent on a small second monitor",
       {Screen({0, 0, 1920, 1080}, true), Screen({1920, 200, 2720, 800})},
       {2000, 300, 2400, 600},
       han,
       latin,
       false},
      {"a text taller than the work area", {}, {}, Repeat(han, 20000), L"short", true},
      {"a work area smaller than the layout", {Screen({0, 0, 320, 150}, true)}, {}, L"短", L"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessSetMonitors(c.monitors);
    HWND parent = nullptr;
    if (c.parent.right > c.parent.left) {
      parent = ::CreateWindowExW(0, L"DlgTipTestParent", L"parent", WS_POPUP | WS_VISIBLE, c.parent.left, c.parent.top,
                                 c.parent.right - c.parent.left, c.parent.bottom - c.parent.top, nullptr, nullptr,
                                 nullptr, nullptr);
      ASSERT_NE(parent, nullptr);
    }
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    // With no parent, MONITOR_DEFAULTTOPRIMARY picks the primary monitor. Its work area is where
    // the box must stay.
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(parent, MONITOR_DEFAULTTOPRIMARY), &mi));
    const RECT work = mi.rcWork;
    SDlgTip box(L"提示", c.line1.c_str(), c.line2.c_str(), L"", L"确定", L"取消");
    ASSERT_NE(box.Create(parent), nullptr);
    EXPECT_EQ(box.SendMessage(WM_INITDIALOG), 1);
    box.GetRoot()->UpdateLayout();
    const RECT rc = box.GetWindowRect();
    EXPECT_TRUE(Inside(rc, work)) << Str(rc) << " on " << Str(work);
    // Both buttons whole, in the box and so on the screen.
    const RECT client{0, 0, rc.right - rc.left, rc.bottom - rc.top};
    for (const wchar_t* name : {L"btn_ok", L"btn_no"}) {
      const RECT button = box.FindChildByName(name)->GetWindowRect();
      EXPECT_TRUE(Inside(button, client)) << Str(button) << " in " << Str(client);
      EXPECT_GT(button.right - button.left, 0);
    }
    // The lines stay in the text column; each shows all of its text unless the
    // box is cut, and a line wider than the column wraps.
    const RECT column = box.FindChildByName(L"win_txt")->GetChildrenLayoutRect();
    SWindow* lines = box.FindChildByName(L"wnd_tip");
    bool cut = false;
    for (size_t i = 0; i < lines->GetChildrenCount(); ++i) {
      SWindow* line = lines->GetChild(i);
      // A line hidden by the box counts as cut.
      if (!line->IsVisible()) {
        cut = true;
        continue;
      }
      const RECT lr = line->GetWindowRect();
      const int width = lr.right - lr.left, height = lr.bottom - lr.top;
      EXPECT_TRUE(Inside(lr, column)) << i << ": " << Str(lr) << " in " << Str(column);
      // oneRow is the size with no width limit, which is a single row. whole is the height of the
      // full text at the width the line actually got.
      const SIZE oneRow = line->GetDesiredSize(-1, -1), whole = line->GetDesiredSize(width, -1);
      // A line may stop short of its whole text only where the column's bottom cuts it.
      EXPECT_GE(height, std::min(whole.cy, column.bottom - lr.top)) << i;
      cut |= height < whole.cy;
      // If the single row is wider than the column, the line must be taller than one row, which
      // means it wrapped.
      if (oneRow.cx > column.right - column.left) {
        EXPECT_GT(std::min(height, whole.cy), oneRow.cy) << i << " wraps";
      }
    }
    EXPECT_EQ(cut, c.cut);
    box.DestroyWindow();
    if (parent) ::DestroyWindow(parent);
  }
  HeadlessSetMonitors({});
}

// Each button is its caption plus 36 wide and plus 8 high. For example, 确定 at 40 x 17 gives 76 x
// 25, 取消 at 30 gives 66, and 下载软件 at 60 gives 96. An empty caption gives 0 x 0. The border weights
// move the free space to the right with two buttons and to the left otherwise.
TEST_F(DlgTipTest, ButtonsFollowTheirCaptions) {
  struct Case {
    const char* what;
    std::wstring ok, no;
    SIZE okSize, noSize;
    float leftWeight, rightWeight;
  } cases[] = {
      {"both buttons", L"确定", L"取消", {76, 25}, {66, 25}, 0, 1},
      {"no second button", L"确定", L"", {76, 25}, {0, 0}, 1, 0},
      {"a longer caption", L"下载软件", L"取消", {96, 25}, {66, 25}, 0, 1},
      {"no caption at all", L"", L"", {0, 0}, {0, 0}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDlgTip box(L"提示", L"short", L"", L"", c.ok.c_str(), c.no.c_str());
    Open(box);
    SWindow* ok = box.FindChildByName(L"btn_ok");
    SWindow* no = box.FindChildByName(L"btn_no");
    EXPECT_EQ(LayoutSize(ok).cx, c.okSize.cx);
    EXPECT_EQ(LayoutSize(ok).cy, c.okSize.cy);
    EXPECT_EQ(LayoutSize(no).cx, c.noSize.cx);
    EXPECT_EQ(LayoutSize(no).cy, c.noSize.cy);
    EXPECT_EQ(ok->GetWindowText(), c.ok.c_str());
    EXPECT_EQ(ok->GetToolTipText(), c.ok.c_str());
    EXPECT_EQ(no->GetWindowText(), c.no.c_str());
    EXPECT_EQ(box.FindChildByName(L"win_borderLeft")->GetLayoutParam().weight, c.leftWeight);
    EXPECT_EQ(box.FindChildByName(L"win_borderRight")->GetLayoutParam().weight, c.rightWeight);
    // OK sits at the right end of the row alone, at the left end beside a second button.
    const RECT row = ok->GetParent()->GetChildrenLayoutRect();
    if (!c.ok.empty() && c.no.empty()) {
      EXPECT_EQ(ok->GetWindowRect().right, row.right);
    }
    if (!c.no.empty()) {
      EXPECT_EQ(ok->GetWindowRect().left, row.left);
      EXPECT_EQ(no->GetWindowRect().right, row.right);
    }
    box.DestroyWindow();
  }
}

TEST_F(DlgTipTest, MeasuresAsTheWindowsDraw) {
  SDlgTip::SetTextMeasurer(nullptr);
  SDlgTip box(L"提示", L"检测到程序不完整，请重新下载安装！", L"", L"", L"下载软件", L"取消");
  Open(box);
  SWindow* ok = box.FindChildByName(L"btn_ok");
  const SIZE text = MeasureMultiLineText(L"下载软件", false, ok);
  EXPECT_GT(text.cx, 0);
  // The same padding of +36 and +8 as in the table test, checked here against the text as the
  // button really measures it.
  EXPECT_EQ(LayoutSize(ok).cx, text.cx + 36);
  EXPECT_EQ(LayoutSize(ok).cy, text.cy + 8);
  box.DestroyWindow();
}

TEST_F(DlgTipTest, EmptyLinesAreDroppedAndSettersChain) {
  SDlgTip box;
  // Each setter returns the box, so the calls chain. Empty lines passed to AddText are dropped.
  box.SetTitle(L"t").SetOkText(L"确定").SetNoText(L"").SetIcon(L"").AddText(L"").AddText(L"one").AddText(L"");
  EXPECT_EQ(box.GetLines(), (std::vector<SStringW>{L"one"}));
  SDlgTip two(L"提示", L"", L"second", L"", L"确定", L"取消");
  // An empty first line is dropped as well, so the second line becomes the only one.
  EXPECT_EQ(two.GetLines(), (std::vector<SStringW>{L"second"}));
}

// Runs the box modally; once it shows, act is done to it.
INT_PTR RunAndAct(SDlgTip& box, HWND parent, std::function<void(SDlgTip&)> act) {
  // These are statics because the timer callback must be a captureless lambda to convert to a
  // TIMERPROC. A nested RunAndAct overwrites them with its own box and action.
  static SDlgTip* current = nullptr;
  static std::function<void(SDlgTip&)> pending;
  current = &box;
  pending = std::move(act);
  // A thread timer with no window, firing about every millisecond inside DoModal's loop. It does
  // nothing until the box exists and is visible.
  UINT_PTR timer = ::SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) {
    if (!pending || !current->IsWindow() || !current->IsWindowVisible()) return;
    // The action is taken out and cleared before it runs, so it runs once, even when it starts a
    // nested modal loop in which this callback fires again.
    auto run = std::move(pending);
    pending = nullptr;
    run(*current);
  });
  // The timer is killed only after DoModal returns, so it fires throughout the modal loop.
  const INT_PTR code = box.DoModal(parent);
  ::KillTimer(nullptr, timer);
  return code;
}

// End codes: OK and Enter give 1, the second button and N give 2, and the close button, Escape and
// closing the window give 8.
TEST_F(DlgTipTest, EndsByButtonsKeysAndClose) {
  struct Case {
    const char* what;
    std::function<void(SDlgTip&)> act;
    INT_PTR code;
  } cases[] = {
      {"OK", [](SDlgTip& d) { d.FindChildByName(L"btn_ok")->FireCommand(); }, 1},
      {"second button", [](SDlgTip& d) { d.FindChildByName(L"btn_no")->FireCommand(); }, 2},
      {"close button", [](SDlgTip& d) { d.FindChildByName(L"btn_close")->FireCommand(); }, 8},
      {"Enter", [](SDlgTip& d) { HeadlessInjectKey(d.m_hWnd, VK_RETURN, L'\r'); }, 1},
      {"N", [](SDlgTip& d) { HeadlessInjectKey(d.m_hWnd, 'N', L'n'); }, 2},
      {"Escape", [](SDlgTip& d) { HeadlessInjectKey(d.m_hWnd, VK_ESCAPE, 0x1B); }, 8},
      {"window closed", [](SDlgTip& d) { HeadlessInjectClose(d.m_hWnd); }, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDlgTip box(L"提示", L"short", L"", L"", L"确定", L"取消");
    EXPECT_EQ(RunAndAct(box, nullptr, c.act), c.code);
  }
}

TEST_F(DlgTipTest, EndedByTheStackWhenAnEarlierDialogEnds) {
  SDlgTip first(L"提示", L"first", L"", L"", L"确定", L"取消");
  SDlgTip second(L"提示", L"second", L"", L"", L"确定", L"取消");
  INT_PTR secondCode = -1;
  // The first box's action runs the second box modally over the stack's top window. The second
  // box's action ends the first box. The stack then ends the second box with 100, and its nested
  // loop returns before the first box's loop returns 1.
  const INT_PTR firstCode = RunAndAct(first, nullptr, [&](SDlgTip& d) {
    secondCode = RunAndAct(second, CModalDlgStack::Instance()->GetTopWindow(),
                           [&](SDlgTip&) { first.FindChildByName(L"btn_ok")->FireCommand(); });
  });
  EXPECT_EQ(firstCode, 1);
  EXPECT_EQ(secondCode, 100);
}

// The box's entry point takes the test script's answers without showing
// anything, records every box, and shows the real box once they run out.
TEST_F(DlgTipTest, ScriptAnswersAndRecordsEveryBox) {
  SetTipDialogUsesToolkit(true);
  // Each call consumes the next answer in order and returns it without showing a box.
  SetMessageBoxScript({2, 100});
  TipDialogRequest a;
  // The handle is only recorded and compared; no box is shown for it.
  a.parent = reinterpret_cast<HWND>(7);
  a.line1 = L"检测到程序不完整，请重新下载安装！";
  a.okText = L"下载软件";
  EXPECT_EQ(RunTipDialog(a), 2);
  EXPECT_EQ(RunTipDialog(nullptr, L"当前有图片正在处理，", L"是否停止？"), 100);
  const std::vector<TipDialogRequest> calls = TakeTipDialogCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].parent, reinterpret_cast<HWND>(7));
  EXPECT_EQ(calls[0].okText, L"下载软件");
  EXPECT_EQ(calls[0].line1, L"检测到程序不完整，请重新下载安装！");
  EXPECT_EQ(calls[1].line1, L"当前有图片正在处理，");
  EXPECT_EQ(calls[1].line2, L"是否停止？");
  // The title was not given in this call, so the recorded request holds the default "提示".
  EXPECT_EQ(calls[1].title, L"提示");
  // Taking the calls empties the record.
  EXPECT_TRUE(TakeTipDialogCalls().empty());
  // Once the answers run out the box shows, and is still recorded.
  RunAnsweringTheBoxByKey(VK_RETURN, L'\r', [] { EXPECT_EQ(RunTipDialog(nullptr, L"shown"), 1); });
  EXPECT_EQ(TakeTipDialogCalls().size(), 1u);
}

// The running program never sets a script: its boxes are neither answered by
// one nor recorded, so it keeps no growing list of them. Checked in a fresh
// process, since a script, once set, stays set.
TEST(TipDialogWithoutATestScript, RecordsNothingAndAnswersNothing) {
  // The threadsafe style runs the death test in a freshly started process, so no script from
  // another test is set there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int code = 0;
        for (int i = 0; i < 3; ++i) code |= RunTipDialog(nullptr, L"no script") == 8 ? 0 : 1;
        std::_Exit(code | (TakeTipDialogCalls().empty() ? 0 : 2) | (MessageBoxScriptIsSet() ? 4 : 0));
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
