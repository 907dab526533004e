#include "soui/SHostDialog.h"

#include "win32/modal_loop.h"

namespace SOUI {

INT_PTR SHostDialog::DoModal(HWND parent) {
  if (running_) return 0;
  // Without a parent the thread's active window owns the dialog and waits
  // under it, so nothing in the window it was opened from can change meanwhile.
  if (!parent) parent = ::GetActiveWindow();
  // The desktop is never disabled; neither is a parent that already is.
  bool disabledParent = false;
  if (parent && parent != ::GetDesktopWindow() && ::IsWindowEnabled(parent)) {
    ::EnableWindow(parent, FALSE);
    disabledParent = true;
  }
  ended_ = false;
  code_ = 0;
  // Owned by the desktop means owned by nobody.
  if (!Create(parent == ::GetDesktopWindow() ? nullptr : parent)) {
    if (disabledParent) ::EnableWindow(parent, TRUE);
    return 0;
  }
  running_ = true;
  ::SendMessageW(m_hWnd, WM_INITDIALOG, 0, 0);
  if (!ended_ && m_hWnd) {
    CenterWindow(parent);
    ShowWindow(SW_SHOWNORMAL);
  }
  Win32RunModalLoop([this] { return ended_ || !m_hWnd; });
  running_ = false;
  // The parent comes back before the dialog goes, so that it gets activated.
  if (disabledParent) ::EnableWindow(parent, TRUE);
  if (m_hWnd) ::DestroyWindow(m_hWnd);
  return code_;
}

void SHostDialog::EndDialog(INT_PTR code) {
  if (!running_ || ended_) return;
  ended_ = true;
  code_ = code;
  if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes a loop waiting for messages
}

BOOL SHostDialog::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                       DWORD dwMsgMapID) {
  if (uMsg == WM_CLOSE && running_) {
    EndDialog(IDCANCEL);
    lResult = 0;
    return TRUE;
  }
  return SHostWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

BOOL SHostDialog::_HandleEvent(EventArgs* evt) {
  if (evt->GetID() == EVT_CMD && (evt->idFrom == IDOK || evt->idFrom == IDCANCEL)) {
    evt->handled++;
    EndDialog(evt->idFrom);
    return TRUE;
  }
  return FALSE;
}

}  // namespace SOUI
