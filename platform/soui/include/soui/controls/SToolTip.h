// Tooltips: after the pointer rests over a window with tooltip text for a
// short while, a small window shows the text below the pointer; moving to
// another window, pressing a button, a key or leaving the host hides it.
// A host owns one and relays its mouse messages (after handling them).
#pragma once

#include <string>

#include "soui/SHostWnd.h"

namespace SOUI {

class SToolTipCtrl : public SHostWnd {
 public:
  SToolTipCtrl();
  // Creates the (hidden) tip window owned by the host window.
  BOOL CreateTip(HWND owner);
  // Every mouse and key message of the host, after the host handled it.
  void RelayMessage(SwndContainerImpl& host, HWND hostHwnd, UINT msg, LPARAM lParam);
  // The pointer rests over wnd (null: over nothing) at a screen point.
  void RelayHover(SWindow* wnd, POINT ptScreen);
  // Hides the tip and forgets the window.
  void Pop();
  bool IsTipShown() const { return shown_; }
  const std::wstring& GetTipText() const { return text_; }
  void SetDelays(UINT initialMs, UINT autoPopMs) {
    delay_ = initialMs;
    autoPop_ = autoPopMs;
  }
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override;

 private:
  void Show();
  SWND target_ = 0;
  SWND lastHover_ = 0;
  POINT at_{0, 0};
  std::wstring text_;
  bool shown_ = false;
  UINT delay_ = 500, autoPop_ = 5000;
  SWindow* label_ = nullptr;
};

}  // namespace SOUI
