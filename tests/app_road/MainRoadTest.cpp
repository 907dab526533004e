// The main road a user takes, through the real main window, the real progress,
// result and message-box dialogs and their nested loops, on the headless driver
// and on GTK under a private Xvfb. The test thread runs the program's own
// message loop; a second thread plays the user: it looks at the windows through
// sends to the UI thread and clicks the buttons' rectangles (injected on the
// headless driver, through the X server on GTK). Nothing answers a dialog by
// script; only the file chooser, a system dialog, is answered by its hook.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_support.h"
#include "../support/test_window_class.h"
#include "../support/xvfb.h"
#include "MainWndFixture.h"
#include "app/ProgramToolkit.h"
#include "app/SDlgLoading.h"
#include "app/StartupSteps.h"
#include "app/TipDialog.h"
#include "soui/SHostDialog.h"
#include "soui/SWnd.h"
#include "win32/drivers.h"
#include "win32/windowing.h"

using namespace apptest;

namespace {

enum class Driver { Headless, Gtk };
void PrintTo(Driver driver, std::ostream* out) { *out << (driver == Driver::Gtk ? "GTK" : "headless"); }

const wchar_t kProgressTitle[] = L"文件处理进度";
const wchar_t kBoxTitle[] = L"提示";  // the result dialog and the message box
const wchar_t kResultLayout[] = L"LAYOUT:XML_OUTPUT";
const wchar_t kTipLayout[] = L"LAYOUT:XML_TIP";

// Runs what another thread hands it on the UI thread (a message-only window,
// reached by a send, which every loop of the UI thread serves).
class UiDoor {
 public:
  UiDoor() {
    RegisterTestWindowClass(kClass, &Proc);
    hwnd_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~UiDoor() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  // False when the UI thread did not take the call (its loop has ended).
  bool Run(const std::function<void()>& fn) {
    DWORD_PTR done = 0;
    return SendMessageTimeoutW(hwnd_, kRun, 0, reinterpret_cast<LPARAM>(&fn), 0, 10000, &done) && done == 1;
  }

 private:
  static constexpr UINT kRun = WM_APP + 0x77;
  static constexpr wchar_t kClass[] = L"LumivexRoadDoor";
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != kRun) return DefWindowProcW(hwnd, msg, wParam, lParam);
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 1;
  }
  HWND hwnd_ = nullptr;
};

// What the user sees of a top-level window of the program.
struct Seen {
  bool shown = false;
  std::wstring layout;
  RECT screen{0, 0, 0, 0};  // the window
  RECT control{0, 0, 0, 0};  // the asked-for control, in the window
  std::wstring text;        // the asked-for text control's text
};

class MainRoadTest : public ::testing::TestWithParam<Driver> {
 protected:
  void SetUp() override {
    if (GetParam() == Driver::Gtk) {
      if (!test_x11::ToolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
      if (!xvfb_) {
        auto xvfb = std::make_unique<test_x11::XvfbDisplay>();
        ASSERT_TRUE(xvfb->Start("1280x1024x24")) << "Xvfb did not start";
        xvfb_ = std::move(xvfb);
      }
      ASSERT_TRUE(Win32StartGtkDriver()) << "GTK did not open the Xvfb display";
    } else {
      Win32StartHeadlessDriver();
    }
    home_.WriteConfig();
    setenv("HOME", home_.root.c_str(), 1);
    fs::create_directories(home_.root / "Downloads");
    output_ = home_.root / "out";
    fs::create_directories(output_);
    for (int i = 0; i < 3; ++i) {
      files_.push_back(home_.root / "pictures" / ("p" + std::to_string(i) + ".bmp"));
      WriteBmp(files_.back(), 4, 4);
    }
    ASSERT_TRUE(toolkit_.Start(nullptr));
    CleanWorkingFolders();
    FakeConverter::Install();
    // The program's own message box, a dialog of the toolkit, as on a display.
    SetTipDialogUsesToolkit(true);
    SetMessageBoxScript({});
    std::vector<fs::path> files = files_;
    SetGtkChooseFilesHook([files](const GtkChooseFilesRequest& request) {
      std::vector<std::wstring> out;
      if (!request.folders)
        for (const fs::path& f : files) out.push_back(f.wstring());
      return out;
    });
    OpenMainWindow();
    uiThread_ = GetCurrentThreadId();
  }

  void OpenMainWindow() {
    main_ = CMainDlg::GetInstance();
    ASSERT_TRUE(main_->IsWindow());
    main_->FindChildByName(L"edit_output")->SetWindowText(output_.wstring().c_str());
    mainHwnd_ = main_->m_hWnd;
  }

  void TearDown() override {
    FakeConverter::hold = false;
    SetGtkChooseFilesHook(nullptr);
    CMainDlg::DeleteInstance();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    FakeConverter::Remove();
    SetTipDialogUsesToolkit(false);
    toolkit_.Release();
    Win32UseDriver(nullptr);
  }

  // Runs the program's loop on this thread while `user` plays on another one;
  // returns the loop's exit code.
  int RunWithUser(const std::function<void()>& user) {
    door_ = std::make_unique<UiDoor>();
    std::thread player([&] {
      user();
      // Whatever happened, the program's loop must end for the test to end.
      for (int i = 0; i < 1500 && !loopEnded_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!loopEnded_) PostThreadMessageW(uiThread_, WM_QUIT, 99, 0);
    });
    const int code = toolkit_.App()->Run(mainHwnd_);
    loopEnded_ = true;
    player.join();
    door_.reset();
    return code;
  }

  // ---- the user's side (called on the player's thread) ----

  // A look at the top-level window `find` gives (on the UI thread).
  Seen Look(const std::function<HWND()>& find, const wchar_t* control = nullptr, const wchar_t* text = nullptr) {
    Seen seen;
    door_->Run([&] {
      HWND hwnd = find();
      SOUI::SHostWnd* host = SeenHost(hwnd);
      if (!host) return;
      seen.shown = true;
      seen.layout = host->GetLayoutName();
      GetWindowRect(hwnd, &seen.screen);
      if (control)
        if (SOUI::SWindow* w = host->FindChildByName(control)) seen.control = w->GetWindowRect();
      if (text)
        if (SOUI::SWindow* w = host->FindChildByName(text)) seen.text = w->GetWindowText().c_str();
    });
    return seen;
  }
  static SOUI::SHostWnd* HostOf(HWND hwnd) {
    return hwnd ? reinterpret_cast<SOUI::SHostWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
  }
  // The window as a user sees it: shown, not closing, and painted with all it
  // was asked to show. Its layout is done by then (a relayout asks for a
  // paint); before, its controls' rectangles are not where they will be drawn.
  static SOUI::SHostWnd* SeenHost(HWND hwnd) {
    SOUI::SHostWnd* host = HostOf(hwnd);
    if (!host || !IsWindowVisible(hwnd) || GetUpdateRect(hwnd, nullptr, FALSE)) return nullptr;
    auto* dialog = dynamic_cast<SOUI::SHostDialog*>(host);
    return dialog && dialog->IsEnding() ? nullptr : host;
  }
  static std::function<HWND()> Titled(const wchar_t* title) {
    return [title] { return FindWindowW(L"SOUIHOST", title); };
  }
  std::function<HWND()> MainWindow() const {
    HWND hwnd = mainHwnd_;
    return [hwnd] { return IsWindow(hwnd) ? hwnd : nullptr; };
  }

  // Polls (on the UI thread) until `holds` does; a bound keeps a hung program
  // from hanging the test run.
  bool WaitUntil(const std::function<bool()>& holds) {
    for (int i = 0; i < 1500; ++i) {
      bool ok = false;
      if (!door_->Run([&] { ok = holds(); })) return false;
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Waits until the window `find` gives is seen (with the layout, when one is
  // asked for), and looks at one of its controls.
  Seen WaitToSee(const std::function<HWND()>& find, const wchar_t* layout, const wchar_t* control,
                 const wchar_t* text = nullptr) {
    Seen seen;
    for (int i = 0; i < 1500; ++i) {
      seen = Look(find, control, text);
      if (seen.shown && (!layout || seen.layout == layout)) return seen;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Seen{};
  }
  Seen WaitForDialog(const wchar_t* title, const wchar_t* layout, const wchar_t* control,
                     const wchar_t* text = nullptr) {
    return WaitToSee(Titled(title), layout, control, text);
  }

  // A click at the middle of a control of a window once it is seen, as a user
  // makes it: never on a window that has not painted yet.
  void ClickAt(const std::function<HWND()>& find, const wchar_t* control) {
    if (GetParam() == Driver::Gtk) {
      const Seen seen = WaitToSee(find, nullptr, control);
      ASSERT_TRUE(seen.shown) << "the window of the control is not shown";
      const int x = (seen.control.left + seen.control.right) / 2, y = (seen.control.top + seen.control.bottom) / 2;
      ASSERT_EQ(0, test_x11::RunAndWait({test_x11::kXdotool, "mousemove", "--sync", std::to_string(seen.screen.left + x),
                                         std::to_string(seen.screen.top + y), "click", "1"}));
    } else {
      // Seen and clicked in one go on the UI thread, so that the rectangle is the painted one.
      ASSERT_TRUE(WaitUntil([&] {
        HWND hwnd = find();
        SOUI::SHostWnd* host = SeenHost(hwnd);
        if (host) InjectClick(hwnd, host->FindChildByName(control));
        return host != nullptr;
      })) << "the window of the control is not shown";
    }
  }

  // Pictures added through the add button, their information read.
  void AddPictures() {
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(mainHwnd_) && IsWindowEnabled(mainHwnd_); }));
    ClickAt(MainWindow(), L"btn_addFile");
    ASSERT_TRUE(WaitUntil([&] {
      return main_->GetFileListAdapter().getCount() == 3 && main_->GetEventQueue()->GetCount() == 0;
    })) << "the pictures were not added";
  }

  // No dialog is left, the main window takes input again.
  bool MainWindowAnswers() {
    return WaitUntil([&] {
      return IsWindowEnabled(mainHwnd_) && !FindWindowW(L"SOUIHOST", kProgressTitle) &&
             !FindWindowW(L"SOUIHOST", kBoxTitle) && !main_->GetWaitOverlay()->IsWindowVisible();
    });
  }

  // A result dialog ended by a button, then the main window must answer; when
  // it does not, the stuck loop is woken so that the test can go on.
  void CloseResultWith(const wchar_t* button, const std::wstring& counts) {
    const Seen result = WaitForDialog(kBoxTitle, kResultLayout, button, L"flush_str2");
    ASSERT_TRUE(result.shown) << "no result dialog";
    EXPECT_EQ(counts, result.text);
    ClickAt(Titled(kBoxTitle), button);
    if (!MainWindowAnswers()) {
      ADD_FAILURE() << "after the result dialog the main window stays disabled or a dialog stays";
      PostMessageW(mainHwnd_, WM_NULL, 0, 0);
      ASSERT_TRUE(MainWindowAnswers());
    }
  }

  // The close button of the main window ends the program.
  void CloseProgram() { ClickAt(MainWindow(), L"btn_close"); }

  // GTK opens its display once per process and keeps it, so every GTK case
  // runs on the server the first one started, which stays until the process ends.
  static inline std::unique_ptr<test_x11::XvfbDisplay> xvfb_;
  TempDataHome home_;
  LaunchRecorder launcher_;
  ProgramToolkit toolkit_;
  CMainDlg* main_ = nullptr;
  HWND mainHwnd_ = nullptr;
  DWORD uiThread_ = 0;
  std::unique_ptr<UiDoor> door_;
  std::atomic<bool> loopEnded_{false};
  std::vector<fs::path> files_;
  fs::path output_;
};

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
    // The next round starts from a fresh main window.
    CMainDlg::DeleteInstance();
    FakeConverter::calls = 0;
    loopEnded_ = false;
    OpenMainWindow();
  }
}

TEST_P(MainRoadTest, StoppedBatchThenTheResultDialog) {
  FakeConverter::hold = true;  // the first picture converts until the batch is told to stop
  const int code = RunWithUser([&] {
    AddPictures();
    ClickAt(MainWindow(), L"btn_start");
    ASSERT_TRUE(WaitForDialog(kProgressTitle, L"LAYOUT:XML_PROGRESS", L"btn_no").shown) << "no progress dialog";
    ASSERT_TRUE(WaitUntil([] { return FakeConverter::calls.load() == 1; }));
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
  FakeConverter::hold = true;
  bool resultShown = false;
  const int code = RunWithUser([&] {
    AddPictures();
    ClickAt(MainWindow(), L"btn_start");
    ASSERT_TRUE(WaitForDialog(kProgressTitle, L"LAYOUT:XML_PROGRESS", L"btn_no").shown) << "no progress dialog";
    ASSERT_TRUE(WaitUntil([] { return FakeConverter::calls.load() == 1; }));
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

INSTANTIATE_TEST_SUITE_P(Drivers, MainRoadTest, ::testing::Values(Driver::Headless, Driver::Gtk),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                           return info.param == Driver::Gtk ? "Gtk" : "Headless";
                         });

}  // namespace
