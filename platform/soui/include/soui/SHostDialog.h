// SHostDialog: a host window run modally. DoModal disables an enabled parent
// (without one given, the thread's active window is the parent), creates the
// window owned by it, sends WM_INITDIALOG, runs a nested loop until EndDialog,
// destroys the window and enables the parent again. A command event from a
// window with id 1 or 2 ends it with that id.
#pragma once

#include "soui/SHostWnd.h"
#include "win32/msgbox.h"  // IDOK, IDCANCEL

namespace SOUI {



class SHostDialog : public SHostWnd {
 public:
  explicit SHostDialog(LPCWSTR layout = nullptr) : SHostWnd(layout) {}
  virtual INT_PTR DoModal(HWND parent = nullptr);
  // Ends the running modal loop with code; only the first call of a run counts.
  virtual void EndDialog(INT_PTR code);
  bool IsEnding() const { return ended_; }

  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override;

 protected:
  BOOL _HandleEvent(EventArgs* evt) override;

  bool running_ = false;
  bool ended_ = false;
  INT_PTR code_ = 0;
};

}  // namespace SOUI
