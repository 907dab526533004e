// "caption": dragging it moves the host window; a double click maximises
// the host window, or restores it when it is maximised.
#pragma once

#include "soui/SWnd.h"

namespace SOUI {

class SCaption : public SWindow {
  SOUI_CLASS_NAME_EX(SCaption, SWindow, L"caption", Window)
 public:
  SCaption() { msgTransparent_ = FALSE; }

 protected:
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override {}
  void OnLButtonDblClk(UINT flags, POINT pt);
};

}  // namespace SOUI
