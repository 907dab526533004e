/*
 * Shows a content window in a popup host that ends itself when a press lands outside it or mouse
 * capture moves elsewhere. Open stretches the content over the host and takes capture.
 * ProcessWindowMessage turns outside presses and lost capture into OnDismiss. Close sets closing_
 * first, so the capture change caused by its own release is ignored.
 */
#include "soui/controls/SPopupWnd.h"

#include "ControlUtil.h"

namespace SOUI {
using namespace ctl;

BOOL SPopupWnd::Open(HWND owner, const RECT& rc, SWindow* content, bool activate) {
  closing_ = false;
  if (!Create(owner, rc.left, rc.top, Width(rc), Height(rc))) return FALSE;
  content->SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
  GetRoot()->InsertChild(content);
  GetRoot()->UpdateChildrenPosition();
  ShowWindow(activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (activate) ::SetFocus(m_hWnd);
  // Presses anywhere come here, so that one outside ends the popup.
  ::SetCapture(m_hWnd);
  return TRUE;
}

void SPopupWnd::Close() {
  if (closing_ || !m_hWnd) return;
  closing_ = true;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  ::DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
}

BOOL SPopupWnd::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                     DWORD dwMsgMapID) {
  if (uMsg == WM_LBUTTONDOWN || uMsg == WM_RBUTTONDOWN || uMsg == WM_MBUTTONDOWN) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!PtIn(GetClientRect(), pt)) {
      lResult = 0;
      OnDismiss();
      return TRUE;
    }
  }
  // lParam is the window gaining capture; a change to this popup itself is not a loss.
  if (uMsg == WM_CAPTURECHANGED && !closing_ && reinterpret_cast<HWND>(lParam) != hWnd) {
    OnDismiss();
    return TRUE;
  }
  return SHostWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

}  // namespace SOUI
