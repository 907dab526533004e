// The part container: where its sub-layout comes from, how messages reach its
// handler, and what dragging a caption does in each drag mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/SCaptionEx.h"
#include "controls/SCtrlPart.h"
#include "soui/SApp.h"
#include "soui/SAttrParse.h"
#include "soui/SwndContainerImpl.h"
#include "win32/debug.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/messages.h"
#include "../support/soui_test_app.h"
#include "win32/win32_testing.h"

using namespace SOUI;

namespace {

// A part handler that logs each callback as text, for comparison in order, and answers user
// messages with answer.
class Recorder : public ISCtrlPartHandler {
 public:
  explicit Recorder(SCtrlPart* part) : ISCtrlPartHandler(nullptr, part) {}
  void OnInit() override { calls.push_back(L"init"); }
  void OnCommand(UINT code, UINT id, LPARAM lParam) override {
    calls.push_back(L"command " + std::to_wstring(code) + L" " + std::to_wstring(id) + L" " + std::to_wstring(lParam));
  }
  LRESULT OnUserMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    calls.push_back(L"user " + std::to_wstring(msg) + L" " + std::to_wstring(wParam) + L" " + std::to_wstring(lParam));
    return answer;
  }
  void OnCopyData(WPARAM wParam, LPARAM lParam) override {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
    // Only dwData is logged, or 0 when lParam is null.
    calls.push_back(L"copydata " + std::to_wstring(wParam) + L" " + std::to_wstring(cds ? cds->dwData : 0));
  }
  std::vector<std::wstring> calls;
  LRESULT answer = 0;
};

class PartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<TestSouiApp>();
    // The in-memory provider lets the tests put layouts into it and lists each type and name it is
    // asked for.
    provider = app->Mem();
    (*app)->RegisterWindowClass<SCtrlPart>();
    (*app)->RegisterWindowClass<SCaptionEx>();
    // The second layout's name contains a colon, so the tests can show that only the first colon
    // separates the type from the name.
    provider->Put(L"layout", L"part_main_caption", "<include><text name=\"a\"/><window name=\"b\"/></include>");
    provider->Put(L"two", L"three:four", "<include><text name=\"c\"/></include>");
    root = SetPlainRoot(container, RECT{0, 0, 400, 300});
  }
  void TearDown() override {
    // The root is detached before the app that owns the classes goes away.
    container.SetRoot(nullptr);
    app.reset();
  }
  // Creates a part named p from src, with a fixed position and size. It clears the provider's
  // request list first, so only this part's lookups are seen.
  SCtrlPart* MakePart(const std::wstring& src) {
    std::wstring xml = L"<part name=\"p\" pos=\"20,20\" size=\"100,40\" src=\"" + src + L"\"/>";
    provider->asked.clear();
    EXPECT_TRUE(root->CreateChildrenFromXml(xml.c_str()));
    return root->FindChildByName2<SCtrlPart>(L"p");
  }

  std::unique_ptr<TestSouiApp> app;
  MemResProvider* provider = nullptr;
  SWindow* root = nullptr;
  SwndContainerImpl container;
};

// A source with no type is looked up as LAYOUT. A missing layout leaves the part empty, but GetSrc
// still returns the source text.
TEST_F(PartsTest, SubLayoutIsNamedByTheSourceUpToTheFirstColon) {
  struct Case {
    std::wstring src, type, name;
    size_t children;
  } cases[] = {
      {L"layout:part_main_caption", L"layout", L"part_main_caption", 2},
      {L"part_main_caption", L"LAYOUT", L"part_main_caption", 2},
      {L"two:three:four", L"two", L"three:four", 1},
      {L"layout:missing", L"layout", L"missing", 0},
  };
  for (const Case& c : cases) {
    SCtrlPart* part = MakePart(c.src);
    ASSERT_NE(part, nullptr) << c.src;
    ASSERT_FALSE(provider->asked.empty()) << c.src;
    EXPECT_EQ(provider->asked.front().first, c.type) << c.src;
    EXPECT_EQ(provider->asked.front().second, c.name) << c.src;
    EXPECT_EQ(part->GetChildrenCount(), c.children) << c.src;
    EXPECT_EQ(part->GetSrc(), c.src);
    // Each part is destroyed, so the next case's lookup of p finds the new part.
    root->DestroyChild(part);
  }
}

// A part whose layout holds, directly or through an include, a part of that
// same layout: the inner part is not filled again (it stays empty, as with a
// layout that does not load), and the log says which layout includes itself.
TEST_F(PartsTest, APartOfItsOwnLayoutStaysEmptyInside) {
  // loop includes itself directly. viainclude and viapart reach each other through an include and
  // a part.
  provider->Put(L"layout", L"loop", "<include><text name=\"t\"/><part name=\"inner\" src=\"layout:loop\"/></include>");
  provider->Put(L"layout", L"viainclude", "<include><window name=\"v\"/><include src=\"layout:viapart\"/></include>");
  provider->Put(L"layout", L"viapart", "<include><part name=\"inner\" src=\"layout:viainclude\"/></include>");
  struct Case {
    std::wstring src;
    size_t outer, inner;  // children of the outer and of the inner part
  } cases[] = {
      {L"layout:loop", 2, 0},
      {L"LOOP", 2, 0},
      {L"layout:viainclude", 2, 0},
      {L"layout:viapart", 1, 1},  // the inner part holds "v"; its include of viapart is refused
  };
  std::wstring log;
  // Debug output is captured so the tests can check the self-include message.
  SetDebugOutputCapture([&log](const std::wstring& text) { log += text; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.src));
    log.clear();
    SCtrlPart* part = MakePart(c.src);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetChildrenCount(), c.outer);
    SCtrlPart* inner = part->FindChildByName2<SCtrlPart>(L"inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetChildrenCount(), c.inner);
    // Every case hits a cycle, so every case must log it.
    EXPECT_NE(log.find(L"includes itself"), std::wstring::npos) << testing::PrintToString(log);
    root->DestroyChild(part);
  }
  // Parts of one layout side by side, or one inside another of a different
  // layout, are all filled.
  provider->Put(L"layout", L"pair",
                "<include><part name=\"pa\" src=\"layout:part_main_caption\"/>"
                "<window><part name=\"pb\" src=\"layout:part_main_caption\"/></window></include>");
  log.clear();
  SCtrlPart* pair = MakePart(L"layout:pair");
  ASSERT_NE(pair, nullptr);
  for (LPCWSTR name : {L"pa", L"pb"}) {
    SCtrlPart* inner = pair->FindChildByName2<SCtrlPart>(name);
    ASSERT_NE(inner, nullptr) << name;
    EXPECT_EQ(inner->GetChildrenCount(), 2u) << name;
  }
  // Side-by-side or nested parts of different layouts are no cycle, so nothing may be logged.
  EXPECT_EQ(log, L"");
  // The capture is removed so later tests write debug output as usual.
  SetDebugOutputCapture(nullptr);
}

TEST_F(PartsTest, EmptySourceGivesAnEmptyPart) {
  SCtrlPart* part = MakePart(L"");
  ASSERT_NE(part, nullptr);
  // An empty source never asks the provider for anything.
  EXPECT_TRUE(provider->asked.empty());
  EXPECT_EQ(part->GetChildrenCount(), 0u);
}

TEST_F(PartsTest, ClassNamesAndHandlerLookups) {
  SCtrlPart* part = MakePart(L"layout:part_main_caption");
  // Class lookup covers the whole base chain and ignores letter case, as PART shows.
  for (LPCWSTR name : {L"part", L"captionex", L"caption", L"window", L"PART"}) EXPECT_TRUE(part->IsClass(name)) << name;
  EXPECT_STREQ(part->GetObjectClass(), L"part");
  EXPECT_EQ(part->GetObjectType(), Window);
  EXPECT_STREQ(SCtrlPart::BaseClassName(), L"captionex");
  EXPECT_STREQ(SCaptionEx::BaseClassName(), L"caption");
  Recorder handler(part);
  // The handler's name lookup searches the part's children.
  EXPECT_EQ(handler.FindChildByName(L"b"), part->FindChildByName(L"b"));
  EXPECT_NE(handler.FindChildByName(L"b"), nullptr);
  EXPECT_EQ(handler.FindChildByName(L"p"), nullptr);  // the part itself is no child
}

TEST_F(PartsTest, MessagesReachTheHandler) {
  SCtrlPart* part = MakePart(L"");
  Recorder handler(part);
  handler.answer = 0x55;
  part->SetPartHandler(&handler);  // initialises the handler at once
  COPYDATASTRUCT cds{7, 0, nullptr};
  BOOL handled = FALSE;
  // The log reads command 2 5 99, so the high word of wParam becomes the code and the low word the
  // id.
  EXPECT_EQ(part->SSendMessage(WM_COMMAND, MAKEWPARAM(5, 2), 99, &handled), 0);
  EXPECT_TRUE(handled);
  // WM_INITDIALOG runs OnInit again, which gives the second init in the log.
  EXPECT_EQ(part->SSendMessage(WM_INITDIALOG), 0);
  EXPECT_EQ(part->SSendMessage(WM_COPYDATA, 3, reinterpret_cast<LPARAM>(&cds)), 0);
  // WM_USER and above go to OnUserMessage, and its answer becomes the result.
  EXPECT_EQ(part->SSendMessage(WM_USER, 1, 2, &handled), 0x55);
  EXPECT_TRUE(handled);
  // 0xC123 appears as 49443 in the log.
  EXPECT_EQ(part->SSendMessage(0xC123, 4, 5), 0x55);
  EXPECT_EQ(part->SSendMessage(WM_USER - 1, 0, 0), 0);  // below WM_USER: not the handler's
  // The first init comes from SetPartHandler. 1024 is WM_USER.
  EXPECT_EQ(handler.calls, (std::vector<std::wstring>{L"init", L"command 2 5 99", L"init", L"copydata 3 7", L"user 1024 1 2",
                                                      L"user 49443 4 5"}));
}

// Without a handler, every one of these messages returns 0 and is marked handled, even 0xFFFFFFFF.
TEST_F(PartsTest, WithoutHandlerMessagesAreConsumed) {
  SCtrlPart* part = MakePart(L"");
  for (UINT msg : {UINT(WM_COMMAND), UINT(WM_INITDIALOG), UINT(WM_COPYDATA), UINT(WM_USER), 0xFFFFFFFFu}) {
    BOOL handled = FALSE;
    EXPECT_EQ(part->SSendMessage(msg, 1, 0, &handled), 0) << msg;
    EXPECT_TRUE(handled) << msg;
  }
}

// In mode 0, dragging moves the part itself by the pointer's movement and keeps its size.
TEST_F(PartsTest, ModeZeroMovesTheControlByTheDrag) {
  SCtrlPart* part = MakePart(L"");
  part->SetDragMode(0);
  const RECT before = part->GetWindowRect();
  part->SSendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));  // no press yet: nothing
  EXPECT_EQ(part->GetWindowRect().left, before.left);
  part->SSendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_TRUE(part->IsDragging());
  part->SSendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 7));
  RECT after = part->GetWindowRect();
  // From the press at (10, 10) to (15, 7), the part moves by +5 and −3.
  EXPECT_EQ(after.left - before.left, 5);
  EXPECT_EQ(after.top - before.top, -3);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  part->SSendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(16, 7));  // relative to the last point
  // Each move is measured from the previous point: 16 − 15 adds 1, for 6 in total.
  EXPECT_EQ(part->GetWindowRect().left - before.left, 6);
  part->SSendMessage(WM_LBUTTONUP, 0, MAKELPARAM(16, 7));
  EXPECT_FALSE(part->IsDragging());
  part->SSendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
  // After the release, moves no longer shift the part.
  EXPECT_EQ(part->GetWindowRect().left - before.left, 6);
}

// The plain caption hands a press and a double click to the window system
// (a move, a maximise); the other modes never do.
class CaptionHostTest : public PartsTest {
 protected:
  // The headless driver starts before the app. The host layout puts a 300 × 40 captionex at its
  // top.
  void SetUp() override {
    Win32StartHeadlessDriver();
    PartsTest::SetUp();
    provider->Put(L"LAYOUT", L"host",
                  "<SOUI width=\"300\" height=\"200\" resize=\"1\"><root><captionex name=\"cap\" pos=\"0,0\" "
                  "size=\"300,40\"/></root></SOUI>");
    host = new SHostWnd(L"LAYOUT:host");
    ASSERT_NE(host->Create(), nullptr);
    host->ShowWindow(SW_SHOWNORMAL);
  }
  void TearDown() override {
    // The host goes first, then the app, and the driver is released last.
    delete host;
    PartsTest::TearDown();
    Win32UseDriver(nullptr);
  }
  SHostWnd* host = nullptr;
};

// Only mode 1 turns a press into a native move drag, counted by moveDrags, and a double click into
// a maximise. Modes 0 and 2 do neither.
TEST_F(CaptionHostTest, OnlyModeOneMovesOrMaximisesTheHost) {
  auto* cap = host->FindChildByName2<SCaptionEx>(L"cap");
  ASSERT_NE(cap, nullptr);
  for (int mode : {1, 0, 2}) {
    cap->SetDragMode(mode);
    const int drags = HeadlessGetNativeState(host->m_hWnd).moveDrags;
    cap->SSendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    cap->SSendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(HeadlessGetNativeState(host->m_hWnd).moveDrags - drags, mode == 1 ? 1 : 0) << mode;
    cap->SSendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(IsZoomed(host->m_hWnd) != FALSE, mode == 1) << mode;
    // The host is restored so each mode starts unmaximised.
    if (IsZoomed(host->m_hWnd)) ShowWindow(host->m_hWnd, SW_RESTORE);
    EXPECT_FALSE(cap->IsDragging());
  }
}

}  // namespace
