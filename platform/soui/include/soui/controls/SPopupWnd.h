// A popup host window for drop-down lists and menus: it holds the mouse, so
// that a press outside it can close it, and ends without taking the owner's
// place in the window order.
#pragma once

#include "soui/SHostWnd.h"

namespace SOUI {

class SPopupWnd : public SHostWnd {
 public:
  SPopupWnd() {
    attr_.toolWindow = true;
    attr_.topmost = true;
  }
  // Opens at rc (screen coordinates) with content filling it; activate gives
  // it the keyboard (menus), otherwise keys stay with the owner (lists).
  BOOL Open(HWND owner, const RECT& rc, SWindow* content, bool activate);
  void Close();
  bool IsOpen() const { return m_hWnd != nullptr && !closing_; }
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override;

 protected:
  // A press outside the popup, or the mouse taken elsewhere.
  virtual void OnDismiss() = 0;
  bool closing_ = false;
};

}  // namespace SOUI
