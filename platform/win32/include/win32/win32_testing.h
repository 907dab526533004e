// Tests only: the hooks of the window layer that stand in for the system and
// record what the program asked of it. Product code may not include this
// header, only the module's own sources that define these (see
// cmake/LayerCheck.cmake).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/file_dialog.h"
#include "win32/types.h"

// ---- file chooser (win32/file_dialog.h)
// Tests answer the chooser by script; an empty function restores the dialog.
using GtkChooseFilesHook = std::function<std::vector<std::wstring>(const GtkChooseFilesRequest&)>;
void SetGtkChooseFilesHook(GtkChooseFilesHook hook);

// ---- programs (win32/shell.h)
// Starts argv[0] (a full path, or "xdg-open") with argv in `workDir` (empty:
// the current folder); returns false when it cannot start. Tests replace it
// with a recorder; an empty function restores the real one.
using ShellLauncher = std::function<bool(const std::vector<std::string>& argv, const std::string& workDir)>;
void SetShellLauncher(ShellLauncher launcher);

// ---- debug output (win32/debug.h)
// Replaces standard error as the receiver of debug output (each call is one
// piece of text, exactly as passed); an empty function restores it.
void SetDebugOutputCapture(std::function<void(const std::wstring&)> capture);

// ---- drives (win32/volumes.h)
// The mount table the drive list reads (empty: the system's).
void Win32SetMountsFile(const std::string& mounts);

// ---- notification area (win32/tray.h)
// What the notification area holds now, in the order the icons were added.
struct Win32NotifyIconState {
  HWND hwnd;
  UINT id;
  UINT callbackMessage;
  SIZE iconSize;  // 0x0: no icon
  std::wstring tip;
};
std::vector<Win32NotifyIconState> Win32GetNotifyIcons();

// ---- message boxes (win32/msgbox.h)
// The one way a test answers a question by script. Nothing has any effect
// until a test calls SetMessageBoxScript; the running program never does.
// While answers remain, each question takes the next one without showing
// anything: a system message box (recorded for TakeMessageBoxCalls), and the
// program's own box, which keeps its own records (TakeTipDialogCalls in
// app/dialogs_testing.h). Tests about windows answer the real dialogs with
// injected input instead.
struct MessageBoxCall {
  std::wstring text;
  std::wstring caption;
  UINT type;
};
void SetMessageBoxScript(std::vector<int> answers);
std::vector<MessageBoxCall> TakeMessageBoxCalls();
