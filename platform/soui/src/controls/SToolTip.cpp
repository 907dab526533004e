/*
 * Shows a tip in its own topmost tool window for the window under the pointer that carries tip
 * text. The host passes mouse and key messages to RelayMessage, which tracks the hovered window
 * and hands each change to RelayHover. RelayHover picks the nearest ancestor with a tip and starts
 * the show timer. Show then sizes, places and shows the label, and arms the auto-pop timer when
 * autoPop_ is set. Pop cancels both timers and hides. No timer can be set until CreateTip has made
 * the window.
 */
#include "soui/controls/SToolTip.h"

#include <algorithm>

#include "ControlUtil.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SListView.h"

namespace SOUI {
using namespace ctl;

namespace {
// Two distinct ids, so ProcessWindowMessage can tell the timers apart and pass every other timer
// on.
constexpr UINT_PTR kShowTimer = 0x7101;
constexpr UINT_PTR kPopTimer = 0x7102;
constexpr int kPad = 4;
// Tip text wraps at this width in pixels; kPad is added on each side.
constexpr int kMaxTipWidth = 400;
}  // namespace

SToolTipCtrl::SToolTipCtrl() {
  attr_.toolWindow = true;
  attr_.topmost = true;
}

BOOL SToolTipCtrl::CreateTip(HWND owner) {
  // A second call keeps the existing window.
  if (m_hWnd) return TRUE;
  if (!Create(owner, 0, 0, 10, 10)) return FALSE;
  auto* label = new SStatic();
  label->SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
  label->SetAttribute(L"multiLines", L"1", TRUE);
  label->SetAttribute(L"padding", L"4", TRUE);
  label->SetAttribute(L"colorBkgnd", L"#FFFFE1", TRUE);
  label->SetAttribute(L"colorText", L"#333333", TRUE);
  GetRoot()->InsertChild(label);
  label_ = label;
  label->Release();
  return TRUE;
}

void SToolTipCtrl::RelayMessage(SwndContainerImpl& host, HWND hostHwnd, UINT msg, LPARAM lParam) {
  if (msg == WM_MOUSEMOVE) {
    SWindow* wnd = SWindow::GetWindowFromSwnd(host.GetHover());
    // Items of list and tile views live in their own trees: look inside.
    if (auto* view = dynamic_cast<SItemViewBase*>(wnd))
      if (SWindow* inner = view->GetHoverItemWindow()) wnd = inner;
    const SWND hover = wnd ? wnd->GetSwnd() : 0;
    // Only a change of hovered window matters, so moving within one window does not restart the
    // timer.
    if (hover == lastHover_) return;
    lastHover_ = hover;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (hostHwnd) ::ClientToScreen(hostHwnd, &pt);
    RelayHover(wnd, pt);
  } else if (msg == WM_MOUSELEAVE || (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) || msg == WM_MOUSEWHEEL ||
             (msg >= WM_KEYFIRST && msg <= WM_KEYLAST)) {
    // Leaving the host forgets the hovered window, so coming back to the same one shows its tip
    // again; presses, the wheel and keys only hide.
    lastHover_ = msg == WM_MOUSELEAVE ? 0 : lastHover_;
    Pop();
  }
}

void SToolTipCtrl::RelayHover(SWindow* wnd, POINT ptScreen) {
  // The nearest window up the tree that has a tip speaks for the pointer.
  while (wnd && wnd->GetToolTipText().IsEmpty()) wnd = wnd->GetParent();
  const SWND swnd = wnd ? wnd->GetSwnd() : 0;
  // Returns early only when the same tip is already shown or there is still no target; otherwise
  // any pending timer restarts for the new position.
  if (swnd == target_ && (shown_ || swnd == 0)) return;
  Pop();
  target_ = swnd;
  at_ = ptScreen;
  if (!swnd || !m_hWnd) return;
  ::SetTimer(m_hWnd, kShowTimer, delay_, nullptr);
}

void SToolTipCtrl::Pop() {
  if (m_hWnd) {
    ::KillTimer(m_hWnd, kShowTimer);
    ::KillTimer(m_hWnd, kPopTimer);
    if (shown_) ShowWindow(SW_HIDE);
  }
  shown_ = false;
  target_ = 0;
}

void SToolTipCtrl::Show() {
  SWindow* wnd = SWindow::GetWindowFromSwnd(target_);
  if (!wnd || !wnd->IsVisible(TRUE) || !label_) return;
  text_ = wnd->GetToolTipText().c_str();
  label_->SetWindowText(text_.c_str());
  SIZE sz = MeasureWndText(nullptr, text_.c_str(), -1, DT_WORDBREAK | DT_NOPREFIX, kMaxTipWidth);
  sz.cx = std::min(sz.cx + 2 * kPad, kMaxTipWidth + 2 * kPad);
  sz.cy += 2 * kPad;
  // The tip sits 20 pixels below the pointer, is moved left to stay in the work area, and flips
  // above the pointer when it would cross the bottom.
  int x = at_.x, y = at_.y + 20;
  MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
  if (::GetMonitorInfoW(::MonitorFromPoint(at_, MONITOR_DEFAULTTONEAREST), &mi)) {
    // The max keeps the upper bound at or past the left edge, so a tip wider than the work area
    // starts at that edge instead of giving clamp reversed bounds.
    x = std::clamp<int>(x, mi.rcWork.left, std::max<int>(mi.rcWork.left, mi.rcWork.right - sz.cx));
    if (y + sz.cy > mi.rcWork.bottom) y = at_.y - sz.cy - 4;
  }
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, sz.cx, sz.cy, SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNOACTIVATE);
  shown_ = true;
  // With autoPop_ at 0 the tip stays until Pop.
  if (autoPop_) ::SetTimer(m_hWnd, kPopTimer, autoPop_, nullptr);
}

BOOL SToolTipCtrl::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                        DWORD dwMsgMapID) {
  if (uMsg == WM_TIMER && (wParam == kShowTimer || wParam == kPopTimer)) {
    ::KillTimer(hWnd, wParam);
    if (wParam == kShowTimer) {
      Show();
    } else {
      // Timed out: stays hidden until the pointer moves to another window.
      const SWND keep = target_;
      Pop();
      target_ = keep;
    }
    lResult = 0;
    return TRUE;
  }
  return SHostWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

}  // namespace SOUI
