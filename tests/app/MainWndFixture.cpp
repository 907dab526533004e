/*
 * Runs the program's main window headless for tests and scripts everything that would otherwise
 * wait on a user. A 10 ms thread timer started in SetUp polls for the program's modal dialogs. It
 * hands each one to the front answer queued by ScriptDialogs and records what the dialog showed,
 * for TakeDialogsSeen. FakeConverter swaps the converter's entry function for a stub that fails
 * any argument containing "bad" and can be held until the batch stops. TearDown undoes SetUp in a
 * fixed order: timer, picker hook, queue, window, pending messages, converter, scripts.
 */
#include "MainWndFixture.h"

#include <deque>

#include "app/ProgramToolkit.h"
#include "app/StartupSteps.h"
#include "app/TipDialog.h"
#include "app/SDlgProgress.h"
#include "app/dialogs_testing.h"
#include "engine/BatchConverter.h"
#include "engine/engine_testing.h"
#include "soui/SWnd.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/files.h"
#include "win32/win32_testing.h"
#include "win32/windowing.h"

namespace apptest {

namespace {

ProgramToolkit* g_toolkit = nullptr;
std::deque<DialogAnswer> g_answers;
std::vector<DialogSeen> g_seen;
UINT_PTR g_timer = 0;

std::wstring ChildText(SOUI::SHostWnd* host, const wchar_t* name) {
  SOUI::SWindow* w = host->FindChildByName(name);
  return w ? std::wstring(w->GetWindowText().c_str()) : std::wstring(L"<none>");
}

// Looks for an open dialog of the program and hands it to the next answer.
void CALLBACK WatchDialogs(HWND, UINT, UINT_PTR, DWORD) {
  // With no script left the timer does nothing, so an unscripted dialog stays open.
  if (g_answers.empty()) return;
  // A modal dialog is the active window while it runs; other windows share its title.
  for (HWND hwnd : {GetActiveWindow(), FindWindowW(L"SOUIHOST", L"提示"), FindWindowW(L"SOUIHOST", L"文件处理进度")}) {
    if (!hwnd || !IsWindowVisible(hwnd)) continue;
    // Relies on the window's user data holding its host; the dynamic_cast drops windows that are
    // not dialogs.
    auto* host = reinterpret_cast<SOUI::SHostWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto* dialog = dynamic_cast<SOUI::SHostDialog*>(host);
    // A dialog already ending is skipped so it is not answered twice, and a layout that does not
    // match the front answer leaves the queue untouched.
    if (!dialog || dialog->IsEnding() || g_answers.front().layout != host->GetLayoutName()) continue;
    DialogSeen seen;
    seen.layout = host->GetLayoutName();
    seen.text1 = ChildText(host, L"flush_str1");
    seen.text2 = ChildText(host, L"flush_str2");
    seen.pos = ChildText(host, L"txt_pos");
    seen.all = ChildText(host, L"txt_all");
    if (auto* progress = dynamic_cast<SDlgProgress*>(host)) seen.slider = progress->GetSliderValue();
    g_seen.push_back(seen);
    // Copied and popped before acting, so a timer tick that re-enters during the act's nested loop
    // sees the next answer, not this one.
    DialogAnswer answer = g_answers.front();
    g_answers.pop_front();
    answer.act(host);
    // At most one dialog is answered per tick.
    return;
  }
}

}  // namespace

DialogAnswer OnProgress(std::function<void(SOUI::SHostWnd*)> act) {
  return DialogAnswer{L"LAYOUT:XML_PROGRESS", std::move(act)};
}
DialogAnswer OnResult(std::function<void(SOUI::SHostWnd*)> act) {
  return DialogAnswer{L"LAYOUT:XML_OUTPUT", std::move(act)};
}

std::vector<std::wstring> Lines(const std::vector<TipDialogRequest>& calls) {
  std::vector<std::wstring> lines;
  // Example: line1 "A" and line2 "B" give "A|B"; an empty line2 gives just "A".
  for (const TipDialogRequest& c : calls) lines.push_back(c.line1 + (c.line2.empty() ? L"" : L"|" + c.line2));
  return lines;
}

// The move comes first so the window sees the pointer over the point before the press.
void InjectClickAt(HWND hwnd, POINT pt) {
  HeadlessInjectMouse(hwnd, WM_MOUSEMOVE, pt.x, pt.y);
  HeadlessInjectMouse(hwnd, WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
  HeadlessInjectMouse(hwnd, WM_LBUTTONUP, pt.x, pt.y);
}

void InjectClick(HWND host, SOUI::SWindow* w) {
  ASSERT_NE(w, nullptr);
  const RECT rc = w->GetWindowRect();
  // Example: a rect of (10,20)-(30,40) is clicked at (20,30).
  InjectClickAt(host, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

void WriteBmp(const fs::path& path, int width, int height) {
  // Each pixel row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded to 16.
  const int row = (width * 3 + 3) & ~3;
  const uint32_t dataSize = static_cast<uint32_t>(row * height);
  // 54 is the 14-byte file header plus the 40-byte info header; the remaining header fields stay
  // zero.
  std::string bytes(54 + dataSize, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, 54 + dataSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, dataSize);
  // Fills the pixels with a varying byte pattern (the low byte of i*37) rather than zeros.
  for (uint32_t i = 0; i < dataSize; ++i) bytes[54 + i] = static_cast<char>((i * 37) & 0xFF);
  WriteFile(path, bytes);
}

std::atomic<bool> FakeConverter::hold{false};
std::atomic<int> FakeConverter::calls{0};

void FakeConverter::Install() {
  // Statics are reset on every install, so counts never carry over between tests.
  hold = false;
  calls = 0;
  SetConverterMainFunction([](const ConverterArgv& argv, int, double, const std::wstring&) {
    ++calls;
    if (hold) {
      // Waits for the stop (bounded, so a broken test cannot hang the run).
      for (int i = 0; i < 2000 && hold; ++i) {
        CMainDlg* dlg = CMainDlg::PeekInstance();
        if (dlg && !dlg->GetEventQueue()->converter.running.load()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    // Returns 0 for failure when any argument contains "bad", otherwise 1.
    for (const std::wstring& arg : argv)
      if (arg.find(L"bad") != std::wstring::npos) return 0;
    return 1;
  });
}

void FakeConverter::Remove() { SetConverterMainFunction(nullptr); }

void MainWndTest::SetUpTestSuite() {
  Win32StartHeadlessDriver();
  // The toolkit exactly as the program starts it.
  g_toolkit = new ProgramToolkit();
  ASSERT_TRUE(g_toolkit->Start(nullptr));
}

void MainWndTest::TearDownTestSuite() {
  delete g_toolkit;
  g_toolkit = nullptr;
  Win32UseDriver(nullptr);
}

void MainWndTest::SetUp() {
  home.WriteConfig();
  pictures = home.root / "pictures";
  fs::create_directories(pictures);
  // Downloads is where the output box starts.
  setenv("HOME", home.root.c_str(), 1);
  fs::create_directories(home.root / "Downloads");
  CleanWorkingFolders();  // as start-up does: the working folders exist
  TakeTipDialogCalls();
  SetMessageBoxScript({});
  FakeConverter::Install();
  main = CMainDlg::GetInstance();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->IsWindow());
  // A null-window timer calls WatchDialogs from any message pump on this thread, including a modal
  // dialog's nested loop.
  g_timer = SetTimer(nullptr, 0, 10, &WatchDialogs);
}

void OutputFolderTest::SetUp() {
  MainWndTest::SetUp();
  // Stops here if the base SetUp failed, so the output folder is never set on a missing window.
  if (HasFatalFailure()) return;
  output = home.root / "out";
  fs::create_directories(output);
  main->FindChildByName(L"edit_output")->SetWindowText(output.wstring().c_str());
}

void MainWndTest::TearDown() {
  // The timer is killed first so no scripted answer fires during teardown.
  KillTimer(nullptr, g_timer);
  SetGtkChooseFilesHook(nullptr);
  // Queued events are drained before the window is deleted, so none runs against a destroyed
  // instance.
  WaitIdle();
  CMainDlg::DeleteInstance();
  PumpPending();  // the main window's end posts a quit that must not reach the next test's dialogs
  FakeConverter::Remove();
  g_answers.clear();
  g_seen.clear();
  SetTipDialogUsesToolkit(false);
  SetMessageBoxScript({});
  TakeTipDialogCalls();
}

void MainWndTest::Click(const wchar_t* name) {
  SOUI::SWindow* w = Find(name);
  ASSERT_NE(w, nullptr) << "no control";
  w->FireCommand();
}

std::wstring MainWndTest::TextOf(const wchar_t* name) { return ChildText(main, name); }

std::vector<FileListRow> MainWndTest::Rows() {
  std::vector<FileListRow> rows;
  CAdapterFileList& list = main->GetFileListAdapter();
  for (int i = 0; i < list.getCount(); ++i) rows.push_back(list.GetRow(i));
  return rows;
}

// True when there is no window, no queue, or an empty queue; otherwise PumpUntil's result.
bool MainWndTest::WaitIdle() {
  return PumpUntil([this] {
    CMainDlg* dlg = CMainDlg::PeekInstance();
    return !dlg || !dlg->GetEventQueue() || dlg->GetEventQueue()->GetCount() == 0;
  });
}

void MainWndTest::AddFiles(const std::vector<fs::path>& files) {
  SetGtkChooseFilesHook([files](const GtkChooseFilesRequest& request) {
    std::vector<std::wstring> out;
    // A folder request gets an empty list, which acts as a cancelled picker.
    if (request.folders) return out;
    for (const fs::path& f : files) out.push_back(NativePathToWide(f.c_str()));  // the chooser's bytes
    return out;
  });
  Click(L"btn_addFile");
}

void MainWndTest::ScriptDialogs(std::vector<DialogAnswer> answers) {
  // Replaces any answers left from an earlier script.
  g_answers.assign(answers.begin(), answers.end());
  g_seen.clear();
}

std::vector<DialogSeen> MainWndTest::TakeDialogsSeen() {
  std::vector<DialogSeen> seen;
  seen.swap(g_seen);
  return seen;
}

void MainWndTest::FireButton(SOUI::SHostWnd* dialog, const wchar_t* name) {
  // A missing button is ignored without failing the test.
  if (SOUI::SWindow* w = dialog->FindChildByName(name)) w->FireCommand();
}

}  // namespace apptest
