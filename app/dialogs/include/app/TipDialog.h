// The program's message box as the shell calls it: a title, one or two
// lines, an OK caption and a second button. Ends with 1 (OK), 2 (second
// button), 8 (closed) or 100 (ended by the modal-dialog stack).
//
// The box is the program's own SOUI::SDlgTip once the program has said so (a
// window system is there to show it). Without one nobody could answer it:
// its texts go to standard error and it ends as closed (8). Tests answer by
// the one question script (SetMessageBoxScript in win32/win32_testing.h),
// consulted here before anything shows.
#pragma once

#include <string>

#include "win32/msgbox.h"  // the answer codes, and the question script tests set
#include "win32/types.h"

struct TipDialogRequest {
  HWND parent = nullptr;
  std::wstring title = L"提示";
  std::wstring line1;
  std::wstring line2;
  std::wstring okText = L"确定";
  std::wstring cancelText = L"取消";
};

int RunTipDialog(const TipDialogRequest& request);
// A notice with the usual title and buttons, modal over parent.
int RunTipDialog(HWND parent, const std::wstring& line1, const std::wstring& line2 = std::wstring());

// Start-up turns the toolkit's dialog on when it has a display.
void SetTipDialogUsesToolkit(bool useToolkit);
