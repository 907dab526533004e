// The main window as a window: its caption buttons follow its size, closing
// it (a running queue first stops), bringing it back, the wait overlay over
// it, and the parent of the boxes it opens.
#include "app/MainDlg.h"

#include "app/ModalDlgStack.h"
#include "app/SDlgLoading.h"
#include "app/SDlgProgress.h"
#include "app/StartupSteps.h"
#include "app/TipDialog.h"
#include "soui/SWnd.h"
#include "win32/files.h"

using SOUI::SStringW;
using SOUI::SWindow;

void CMainDlg::OnSize(UINT kind) {
  SWindow* maxButton = FindChildByName(L"btn_max");
  SWindow* restoreButton = FindChildByName(L"btn_restore");
  if (maxButton && restoreButton) {
    if (kind == SIZE_MAXIMIZED) {
      restoreButton->SetVisible(TRUE, TRUE);
      maxButton->SetVisible(FALSE, TRUE);
    } else if (kind == SIZE_RESTORED) {
      restoreButton->SetVisible(FALSE, TRUE);
      maxButton->SetVisible(TRUE, TRUE);
    }
  }
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  LRESULT ignored = 0;
  SDlgBase::HandleMessage(m_hWnd, WM_SIZE, kind, MAKELPARAM(rc.right, rc.bottom), ignored);
  RefreshListInfo();
}

LRESULT CMainDlg::OnShowTip(const wchar_t* text) {
  RunTipDialog(ModalParent(), std::wstring(text ? text : L""));
  return 0;
}

void CMainDlg::BringBackMainWindow() {
  // Restores a minimised window and shows a hidden one; a maximised window stays maximised.
  ShowWindow(IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW);
}

void CMainDlg::ShowWaitOverlay(int mode) {
  if (!loading_ || !loading_->IsWindow()) return;
  loading_->SetMode(mode);
  loading_->CenterWindow(m_hWnd);
  if (SWindow* mask = FindChildByName(L"bkgnd_hm")) {
    mask->SetAttribute(L"size", L"-2,-2", FALSE);
    mask->RequestRelayout();
  }
  if (!IsIconic(m_hWnd)) loading_->ShowWindow(SW_SHOW);
}

void CMainDlg::OnClose() {
  if (events_ && events_->GetCount() > 0) {
    ShowWaitOverlay(-1);
    // A running batch stops after the picture being converted, as 取消 does.
    events_->converter.Stop();
    events_->InsertEventFront(ImgEvent{EVT_CLOSE, SStringW()});
    if (!events_->busy) events_->RunNextEvent();
  } else {
    DestroyWindow();
    store_.Clear();
  }
  std::wstring log = ErrorLogPath();
  if (!log.empty() && PathFileExistsW(log.c_str())) DeleteFileW(log.c_str());
}

HWND CMainDlg::ModalParent() {
  CModalDlgStack* stack = CModalDlgStack::Instance();
  if (!stack->IsEmpty()) return stack->GetTopWindow();
  if (progress_ && progress_->IsWindow() && !progress_->IsEnding()) return progress_->m_hWnd;
  return m_hWnd;
}
