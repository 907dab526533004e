// The user's road through the real main window and its real modal dialogs, on
// the headless driver, on GTK under a private Xvfb, and on GTK with a window
// manager (openbox) on that server. The test thread runs the program's own
// message loop; a second thread plays the user: it looks at the windows
// through sends to the UI thread and clicks the buttons' rectangles (injected
// on the headless driver, through the X server on GTK). Nothing answers a
// dialog by script; only the file chooser, a system dialog, is answered by
// its hook.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../support/xvfb.h"
#include "MainWndFixture.h"
#include "app/ProgramToolkit.h"

namespace test_x11 {
class Openbox;
}

namespace roadtest {

using namespace apptest;

enum class Driver { Headless, Gtk, GtkOpenbox };
void PrintTo(Driver driver, std::ostream* out);
std::string DriverName(const ::testing::TestParamInfo<Driver>& info);

inline const wchar_t kProgressTitle[] = L"文件处理进度";
inline const wchar_t kBoxTitle[] = L"提示";  // the result dialog and the message box
inline const wchar_t kProgressLayout[] = L"LAYOUT:XML_PROGRESS";
inline const wchar_t kResultLayout[] = L"LAYOUT:XML_OUTPUT";
inline const wchar_t kTipLayout[] = L"LAYOUT:XML_TIP";

class UiDoor;

// What the user sees of a top-level window of the program.
struct Seen {
  bool shown = false;
  HWND hwnd = nullptr;
  std::wstring layout;
  RECT screen{0, 0, 0, 0};   // the window
  RECT control{0, 0, 0, 0};  // the asked-for control, in the window
  std::wstring text;         // the asked-for text control's text
};

class RoadTest : public ::testing::TestWithParam<Driver> {
 protected:
  RoadTest();
  ~RoadTest() override;
  void SetUp() override;
  void TearDown() override;

  void OpenMainWindow();
  // The next round of a table of cases starts from a fresh main window.
  void NextRound();
  // Runs the program's loop on this thread while `user` plays on another one;
  // returns the loop's exit code.
  int RunWithUser(const std::function<void()>& user);

  // ---- the user's side (called on the player's thread) ----

  // Runs `fn` on the UI thread; false when its loop no longer serves.
  bool OnUi(const std::function<void()>& fn);
  // A look at the top-level window `find` gives (on the UI thread).
  Seen Look(const std::function<HWND()>& find, const wchar_t* control = nullptr, const wchar_t* text = nullptr);
  static std::function<HWND()> Titled(const wchar_t* title);
  // The dialog the user deals with now: the innermost one shown and enabled
  // over the main window (the main window itself when none is open).
  std::function<HWND()> Innermost() const;
  std::function<HWND()> MainWindow() const;
  static std::function<HWND()> WindowOf(HWND hwnd);

  // Polls (on the UI thread) until `holds` does; a bound keeps a hung program
  // from hanging the test run.
  bool WaitUntil(const std::function<bool()>& holds);
  // Waits until the window `find` gives is seen (with the layout, when one is
  // asked for), and looks at one of its controls.
  Seen WaitToSee(const std::function<HWND()>& find, const wchar_t* layout, const wchar_t* control,
                 const wchar_t* text = nullptr);
  Seen WaitForDialog(const wchar_t* title, const wchar_t* layout, const wchar_t* control,
                     const wchar_t* text = nullptr);

  // A click at the middle of a control of a window once it is seen, as a user
  // makes it: never on a window that has not painted yet.
  void ClickAt(const std::function<HWND()>& find, const wchar_t* control);
  // A click at a point of a window shown, in its own coordinates.
  void ClickAtPoint(HWND hwnd, POINT pt);
  // Under openbox: the X window managed, then made active as a click on it
  // would; false when openbox never did.
  bool Activate(unsigned long xid);
  // What openbox and the program say when an activation did not come.
  std::string ActivationReport(unsigned long xid);
  // Under openbox: how often the active window has changed so far.
  long ActiveChanges();
  // Under openbox: whether `xid` is the active window; waits on it wake openbox.
  bool IsActive(unsigned long xid);
  // Whether openbox has done what a wait asks of it; when not, it is woken
  // (see test_x11::Openbox::Wake). On the UI thread, inside WaitUntil.
  bool Woken(bool done);
  // Keys pressed while `find`'s window has the focus (virtual-key codes and
  // their X names).
  void PressKeys(const std::function<HWND()>& find, const std::vector<std::pair<UINT, std::string>>& keys);
  // The window system's close request (a title's close button, Alt+F4): the
  // headless driver's close, WM_DELETE_WINDOW from another X client without a
  // window manager, Alt+F4 through the X server with openbox.
  void RequestClose(const std::function<HWND()>& find);

  // A message box of the program, seen as the dialog the user deals with.
  Seen WaitForBox() { return WaitToSee(Innermost(), kTipLayout, L"btn_ok"); }
  // Pictures added through the add button, their information read.
  void AddPictures();
  // A click on the remove button of a listed picture's row.
  void ClickRemoveOnRow(int row);
  // The X window behind a shown window of the program (GTK only).
  unsigned long XWindowOf(HWND hwnd);
  // The pictures added and the batch started: the progress dialog shown, the
  // first picture held in the converter.
  void StartHeldBatch();
  // No dialog is left, the main window takes input again.
  bool MainWindowAnswers();
  // A result dialog ended by a button, then the main window must answer; when
  // it does not, the stuck loop is woken so that the test can go on.
  void CloseResultWith(const wchar_t* button, const std::wstring& counts);
  // The close button of the main window ends the program.
  void CloseProgram();

  std::unique_ptr<test_x11::Openbox> openbox_;
  // Whether a case of this process has run under openbox: GDK does not
  // always act as without a window manager once it has gone.
  static inline bool windowManagerHasRun_ = false;
  TempDataHome home_;
  LaunchRecorder launcher_;
  ProgramToolkit toolkit_;
  CMainDlg* main_ = nullptr;
  HWND mainHwnd_ = nullptr;
  DWORD uiThread_ = 0;
  std::unique_ptr<UiDoor> door_;
  std::atomic<bool> loopEnded_{false};
  // Three pictures of different sizes, so a preview tells which one it is.
  std::vector<fs::path> files_;
  // What the file chooser answers: the pictures unless a test says otherwise.
  std::vector<fs::path> chosen_;
  std::atomic<int> choosersAsked_{0};  // the add buttons' choosers, as the hook stands in for them
  fs::path output_;
};

}  // namespace roadtest
