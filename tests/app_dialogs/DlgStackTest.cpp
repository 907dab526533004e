// The modal-dialog stack with real nested modal loops on headless windows:
// dialogs ended in different orders, owners disabled and given back, the top
// window, closing all, a dialog whose window cannot be made, and the fan-out
// of messages to part windows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../support/soui_test_app.h"
#include "app/ModalDlgStack.h"
#include "app/SDlgBase.h"
#include "controls/SCtrlPart.h"
#include "soui/SApp.h"
#include "win32/drivers.h"
#include "win32/windowing.h"

using namespace SOUI;

namespace {

constexpr UINT kRunStep = WM_APP + 7;  // posted to itself once a dialog is shown

std::vector<std::wstring> g_log;

// A recorded dialog that, once its loop runs, carries out its step.
class StepDlg : public SDlgBase {
 public:
  explicit StepDlg(std::wstring name) : SDlgBase(L"LAYOUT:dlg"), name_(std::move(name)) {}
  void EndDialog(INT_PTR code) override {
    const bool first = running_ && !ended_;
    SDlgBase::EndDialog(code);
    if (first) g_log.push_back(name_ + L" " + std::to_wstring(code));
  }
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD id = 0) override {
    if (uMsg == WM_CREATE && failCreate) {
      lResult = -1;
      return TRUE;
    }
    if (uMsg == WM_INITDIALOG) {
      ::PostMessageW(hWnd, kRunStep, 0, 0);
      lResult = 1;
      return TRUE;
    }
    if (uMsg == kRunStep) {
      if (step) step();
      return TRUE;
    }
    return SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, id);
  }
  bool failCreate = false;
  std::function<void()> step;

 private:
  std::wstring name_;
};

class DlgStackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Win32StartHeadlessDriver(); }
  static void TearDownTestSuite() { Win32UseDriver(nullptr); }
  void SetUp() override {
    app = std::make_unique<TestSouiApp>();
    (*app)->RegisterWindowClass<SCtrlPart>();
    MemResProvider* provider = app->Mem();
    provider->Put(L"LAYOUT", L"dlg", "<SOUI width=\"200\" height=\"100\"><root/></SOUI>");
    provider->Put(L"LAYOUT", L"owner", "<SOUI width=\"300\" height=\"200\"><root/></SOUI>");
    provider->Put(L"LAYOUT", L"parts",
                  "<SOUI width=\"300\" height=\"200\"><root><part name=\"cap\" size=\"-2,40\"/>"
                  "<part name=\"bottom\" size=\"-2,40\"/></root></SOUI>");
    for (SHostWnd*& owner : owners) {
      owner = new SHostWnd(L"LAYOUT:owner");
      owner->Create();
      owner->ShowWindow(SW_SHOWNORMAL);
    }
    g_log.clear();
  }
  void TearDown() override {
    CModalDlgStack* stack = CModalDlgStack::Instance();
    EXPECT_TRUE(stack->IsEmpty());
    for (SHostWnd* owner : owners) {
      stack->RemoveOwner(owner->m_hWnd);
      delete owner;
    }
    app.reset();
  }
  void RegisterOwners() {
    for (SHostWnd* owner : owners) CModalDlgStack::Instance()->AddOwner(owner->m_hWnd);
  }
  bool OwnersEnabled(bool enabled) const {
    for (SHostWnd* owner : owners)
      if ((::IsWindowEnabled(owner->m_hWnd) != FALSE) != enabled) return false;
    return true;
  }

  std::unique_ptr<TestSouiApp> app;
  SHostWnd* owners[2] = {nullptr, nullptr};
};

TEST_F(DlgStackTest, OwnersRegisterOnceAndADialogDisablesThemWhileOpen) {
  CModalDlgStack* stack = CModalDlgStack::Instance();
  RegisterOwners();
  RegisterOwners();
  EXPECT_EQ(stack->GetTopWindow(), owners[1]->m_hWnd);
  stack->RemoveOwner(owners[1]->m_hWnd);
  EXPECT_EQ(stack->GetTopWindow(), owners[0]->m_hWnd);  // one entry each: the second is gone
  bool disabledInside = false, lateOwnerDisabled = false;
  HWND topInside = nullptr;
  StepDlg a(L"A");
  a.step = [&] {
    disabledInside = !::IsWindowEnabled(owners[0]->m_hWnd);
    stack->AddOwner(owners[1]->m_hWnd);  // registered while a dialog is open: disabled at once
    lateOwnerDisabled = !::IsWindowEnabled(owners[1]->m_hWnd);
    topInside = stack->GetTopWindow();
    a.EndDialog(1);
  };
  EXPECT_EQ(a.DoModal(owners[0]->m_hWnd), 1);
  EXPECT_TRUE(disabledInside);
  EXPECT_TRUE(lateOwnerDisabled);
  EXPECT_NE(topInside, nullptr);
  EXPECT_NE(topInside, owners[0]->m_hWnd);
  EXPECT_TRUE(OwnersEnabled(true));
  EXPECT_EQ(stack->GetTopWindow(), owners[1]->m_hWnd);
}

// A opens B, B opens C, each from within the previous one's loop; C's action
// ends one of them. A dialog still open once its inner one returned ends
// itself (A with 1, B with 2).
struct NestCase {
  const char* what;
  std::function<void(StepDlg& a, StepDlg& b, StepDlg& c)> inC;
  std::vector<std::wstring> log;
  INT_PTR a, b, c;
  int countAfterC, countAfterB;  // stack size when B's, A's inner run returned
};

TEST_F(DlgStackTest, NestedDialogsEndInEveryOrder) {
  CModalDlgStack* stack = CModalDlgStack::Instance();
  RegisterOwners();
  const NestCase cases[] = {
      {"A ends", [](StepDlg& a, StepDlg&, StepDlg&) { a.EndDialog(1); }, {L"C 100", L"B 100", L"A 1"}, 1, 100, 100, 0, 0},
      {"B ends", [](StepDlg&, StepDlg& b, StepDlg&) { b.EndDialog(2); }, {L"C 100", L"B 2", L"A 1"}, 1, 2, 100, 1, 1},
      {"C ends", [](StepDlg&, StepDlg&, StepDlg& c) { c.EndDialog(1); }, {L"C 1", L"B 2", L"A 1"}, 1, 2, 1, 2, 1},
      {"all closed",
       [stack](StepDlg&, StepDlg&, StepDlg&) { EXPECT_EQ(stack->CloseAll(), 101); },
       {L"C 100", L"B 100", L"A 100"}, 100, 100, 100, 0, 0},
  };
  for (const NestCase& nc : cases) {
    SCOPED_TRACE(nc.what);
    g_log.clear();
    StepDlg a(L"A"), b(L"B"), c(L"C");
    INT_PTR rb = -1, rc = -1;
    int countAfterC = -1, countAfterB = -1, countInC = -1;
    bool disabledAfterB = false, disabledInC = false;
    bool topIsC = false;
    a.step = [&] {
      rb = b.DoModal(a.m_hWnd);
      countAfterB = stack->GetCount();
      disabledAfterB = OwnersEnabled(false);
      if (!a.IsEnding()) a.EndDialog(1);
    };
    b.step = [&] {
      rc = c.DoModal(b.m_hWnd);
      countAfterC = stack->GetCount();
      if (!b.IsEnding()) b.EndDialog(2);
    };
    c.step = [&] {
      countInC = stack->GetCount();
      topIsC = c.m_hWnd && stack->GetTopWindow() == c.m_hWnd;
      disabledInC = OwnersEnabled(false);
      nc.inC(a, b, c);
    };
    const INT_PTR ra = a.DoModal(owners[0]->m_hWnd);
    EXPECT_EQ(countInC, 3);
    EXPECT_TRUE(topIsC);
    EXPECT_TRUE(disabledInC);
    EXPECT_EQ(g_log, nc.log);
    EXPECT_EQ(ra, nc.a);
    EXPECT_EQ(rb, nc.b);
    EXPECT_EQ(rc, nc.c);
    EXPECT_EQ(countAfterC, nc.countAfterC);
    EXPECT_EQ(countAfterB, nc.countAfterB);
    // The owners stay disabled while any recorded dialog is open.
    EXPECT_EQ(disabledAfterB, nc.countAfterB > 0);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_TRUE(OwnersEnabled(true));
  }
}

TEST_F(DlgStackTest, OwnersGetBackTheStateTheyHadBeforeTheFirstDialog) {
  // A batch's progress dialog keeps the main window disabled; a message box
  // opened and closed meanwhile must not enable it under the batch.
  CModalDlgStack* stack = CModalDlgStack::Instance();
  RegisterOwners();
  ::EnableWindow(owners[0]->m_hWnd, FALSE);
  StepDlg box(L"box");
  box.step = [&] { box.EndDialog(1); };
  EXPECT_EQ(box.DoModal(owners[0]->m_hWnd), 1);
  EXPECT_FALSE(::IsWindowEnabled(owners[0]->m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(owners[1]->m_hWnd));
  // Forgetting an owner while a dialog is open gives its state back too.
  box.step = [&] {
    stack->RemoveOwner(owners[0]->m_hWnd);
    stack->RemoveOwner(owners[1]->m_hWnd);
    box.EndDialog(1);
  };
  EXPECT_EQ(box.DoModal(nullptr), 1);
  EXPECT_FALSE(::IsWindowEnabled(owners[0]->m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(owners[1]->m_hWnd));
  ::EnableWindow(owners[0]->m_hWnd, TRUE);
}

TEST_F(DlgStackTest, ADialogWithoutWindowLeavesTheStack) {
  CModalDlgStack* stack = CModalDlgStack::Instance();
  RegisterOwners();
  StepDlg broken(L"broken");
  broken.failCreate = true;
  EXPECT_EQ(broken.DoModal(owners[0]->m_hWnd), 0);
  EXPECT_TRUE(stack->IsEmpty());
  EXPECT_TRUE(OwnersEnabled(true));
  EXPECT_EQ(stack->GetTopWindow(), owners[1]->m_hWnd);
}

TEST_F(DlgStackTest, RemovingWhatTheStackDoesNotHoldChangesNothing) {
  CModalDlgStack* stack = CModalDlgStack::Instance();
  StepDlg a(L"A"), stranger(L"X");
  EXPECT_EQ(stack->RemoveDialog(nullptr), 100);
  EXPECT_EQ(stack->RemoveDialog(&stranger), 100);
  EXPECT_EQ(stack->CloseAll(), 100);
  EXPECT_EQ(stack->GetTopWindow(), nullptr);
  EXPECT_EQ(stack->PushDialog(nullptr), 101);
  EXPECT_TRUE(stack->IsEmpty());
  RegisterOwners();
  a.step = [&] {
    EXPECT_EQ(stack->RemoveDialog(&stranger), 100);
    EXPECT_EQ(stack->PushDialog(nullptr), 101);  // nothing pushed, the owners' states kept
    EXPECT_EQ(stack->GetCount(), 1);
    a.EndDialog(2);
  };
  EXPECT_EQ(a.DoModal(), 2);
  EXPECT_TRUE(OwnersEnabled(true));
}

// Records what reaches a part's code-behind object.
class PartLog : public ISCtrlPartHandler {
 public:
  PartLog(SHostWnd* host, SCtrlPart* part, std::wstring name, LRESULT answer)
      : ISCtrlPartHandler(host, part), name_(std::move(name)), answer_(answer) {}
  void OnInit() override {}
  void OnCommand(UINT code, UINT id, LPARAM) override { g_log.push_back(name_ + L" command " + std::to_wstring(id)); }
  LRESULT OnUserMessage(UINT msg, WPARAM, LPARAM) override {
    g_log.push_back(name_ + L" user " + std::to_wstring(msg));
    if (once) std::exchange(once, nullptr)();
    return answer_;
  }
  void OnCopyData(WPARAM, LPARAM) override { g_log.push_back(name_ + L" copydata"); }
  std::function<void()> once;  // runs after the next user message is logged

 private:
  std::wstring name_;
  LRESULT answer_;
};

TEST_F(DlgStackTest, MessagesFanOutToThePartsInOrder) {
  SDlgBase dlg(L"LAYOUT:parts");
  ASSERT_NE(dlg.Create(), nullptr);
  auto* cap = dlg.FindChildByName2<SCtrlPart>(L"cap");
  auto* bottom = dlg.FindChildByName2<SCtrlPart>(L"bottom");
  ASSERT_TRUE(cap && bottom);
  // Without parts nothing is forwarded; a null window is no part.
  dlg.AddPart(nullptr);
  EXPECT_EQ(dlg.GetPartCount(), 0u);
  EXPECT_EQ(dlg.SendMessage(WM_USER + 1, 0, 0), 0);
  PartLog capLog(&dlg, cap, L"cap", 1), bottomLog(&dlg, bottom, L"bottom", 2);
  cap->SetPartHandler(&capLog);
  bottom->SetPartHandler(&bottomLog);
  dlg.AddPart(cap);
  dlg.AddPart(bottom);
  g_log.clear();
  EXPECT_EQ(dlg.SendMessage(WM_USER + 1, 0, 0), 3);  // the results combined
  COPYDATASTRUCT cds{5, 0, nullptr};
  EXPECT_EQ(dlg.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0);
  EXPECT_EQ(dlg.SendMessage(WM_COMMAND, 42, 0), 0);
  EXPECT_EQ(dlg.SendMessage(WM_SIZE, 0, MAKELPARAM(300, 200)), 0);  // not a fanned-out message
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"cap user 1025", L"bottom user 1025", L"cap copydata",
                                              L"bottom copydata", L"cap command 42", L"bottom command 42"}));
  dlg.RemovePart(cap);
  dlg.RemovePart(cap);
  EXPECT_EQ(dlg.GetPartCount(), 1u);
  g_log.clear();
  EXPECT_EQ(dlg.SendMessage(WM_USER + 2, 0, 0), 2);
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"bottom user 1026"}));
  dlg.ClearParts();
  EXPECT_EQ(dlg.GetPartCount(), 0u);
}

// A part window may go while it is on the list: destroyed before a message,
// or by a handler of the same fan-out. A part that is gone is skipped; the
// others still hear the message.
TEST_F(DlgStackTest, PartsThatAreGoneAreSkipped) {
  enum Who { kNone, kCap, kBottom };
  struct Case {
    const char* what;
    Who goneBefore;       // destroyed before the message
    Who destroyer, gone;  // whose handler destroys which part
    std::vector<std::wstring> first, second;
    LRESULT result;
  } cases[] = {
      {"bottom destroyed before", kBottom, kNone, kNone, {L"cap user 1025"}, {L"cap user 1026"}, 1},
      {"cap destroyed before", kCap, kNone, kNone, {L"bottom user 1025"}, {L"bottom user 1026"}, 2},
      {"cap's handler destroys bottom", kNone, kCap, kBottom, {L"cap user 1025"}, {L"cap user 1026"}, 1},
      {"cap's handler destroys itself", kNone, kCap, kCap, {L"cap user 1025", L"bottom user 1025"},
       {L"bottom user 1026"}, 3},
      {"bottom's handler destroys cap", kNone, kBottom, kCap, {L"cap user 1025", L"bottom user 1025"},
       {L"bottom user 1026"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDlgBase dlg(L"LAYOUT:parts");
    ASSERT_NE(dlg.Create(), nullptr);
    SCtrlPart* parts[] = {nullptr, dlg.FindChildByName2<SCtrlPart>(L"cap"), dlg.FindChildByName2<SCtrlPart>(L"bottom")};
    ASSERT_TRUE(parts[kCap] && parts[kBottom]);
    PartLog capLog(&dlg, parts[kCap], L"cap", 1), bottomLog(&dlg, parts[kBottom], L"bottom", 2);
    PartLog* logs[] = {nullptr, &capLog, &bottomLog};
    parts[kCap]->SetPartHandler(&capLog);
    parts[kBottom]->SetPartHandler(&bottomLog);
    dlg.AddPart(parts[kCap]);
    dlg.AddPart(parts[kBottom]);
    if (c.goneBefore) parts[c.goneBefore]->DestroyWindow();
    if (c.destroyer) {
      SCtrlPart* victim = parts[c.gone];
      logs[c.destroyer]->once = [victim] { victim->DestroyWindow(); };
    }
    g_log.clear();
    EXPECT_EQ(dlg.SendMessage(WM_USER + 1, 0, 0), c.result);
    EXPECT_EQ(g_log, c.first);
    g_log.clear();
    dlg.SendMessage(WM_USER + 2, 0, 0);
    EXPECT_EQ(g_log, c.second);
    dlg.RemovePart(parts[c.goneBefore ? c.goneBefore : c.gone]);  // gone: taken off without a look at it
    EXPECT_EQ(dlg.GetPartCount(), 1u);
  }
}

}  // namespace
