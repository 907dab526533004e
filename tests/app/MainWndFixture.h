// A headless application with the UI package, the main window, scripted
// pickers, message boxes and dialogs, and a converter stand-in.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/MainDlg.h"
#include "app/TipDialog.h"
#include "soui/SApp.h"
#include "soui/SHostWnd.h"

namespace apptest {

// The boxes' texts, one per box: line 1, and "|" line 2 when there is one.
std::vector<std::wstring> Lines(const std::vector<TipDialogRequest>& calls);

// A press and release at a client point of a window, injected as the window
// system delivers them.
void InjectClickAt(HWND hwnd, POINT pt);
// The same in the middle of a toolkit window of `host`.
void InjectClick(HWND host, SOUI::SWindow* w);

// A small 24-bit BMP of the given size.
void WriteBmp(const fs::path& path, int width, int height);

// What a modal dialog of the program showed, and how the script ended it.
struct DialogSeen {
  std::wstring layout;
  std::wstring text1, text2;  // result dialog lines
  std::wstring pos, all;      // progress texts
  int slider = -1;
};

// Ends the program's modal dialogs (progress and result) while a nested
// loop runs: each is handed to the next answer of the script, which acts on
// the dialog (for example fires one of its buttons).
struct DialogAnswer {
  std::wstring layout;  // the dialog it is for: "LAYOUT:XML_PROGRESS" or "LAYOUT:XML_OUTPUT"
  std::function<void(SOUI::SHostWnd* dialog)> act;
};
DialogAnswer OnProgress(std::function<void(SOUI::SHostWnd*)> act);
DialogAnswer OnResult(std::function<void(SOUI::SHostWnd*)> act);

class MainWndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Fires a command from the named control of the main window.
  void Click(const wchar_t* name);
  SOUI::SWindow* Find(const wchar_t* name) { return main->FindChildByName(name); }
  std::wstring TextOf(const wchar_t* name);
  // Rows of the list, as (name, dimensions, size, state, code).
  std::vector<FileListRow> Rows();
  // Waits until no event runs or waits in the queue.
  bool WaitIdle();
  // Adds files through the file picker.
  void AddFiles(const std::vector<fs::path>& files);

  // Dialog script: answers in order, and what each dialog showed.
  static void ScriptDialogs(std::vector<DialogAnswer> answers);
  static std::vector<DialogSeen> TakeDialogsSeen();
  static void FireButton(SOUI::SHostWnd* dialog, const wchar_t* name);

  TempDataHome home;
  LaunchRecorder launcher;
  CMainDlg* main = nullptr;
  fs::path pictures;
};

// The main window with its output folder set to an empty folder of the test's
// own, as before a batch.
class OutputFolderTest : public MainWndTest {
 protected:
  void SetUp() override;

  fs::path output;
};

// The converter stand-in: a picture whose name holds "bad" fails; while
// `hold` is set a conversion waits until the batch is told to stop.
struct FakeConverter {
  static void Install();
  static void Remove();
  static std::atomic<bool> hold;
  static std::atomic<int> calls;
};

}  // namespace apptest
