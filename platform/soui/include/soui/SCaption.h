// SCaption ("caption"): dragging it moves the host window; a double click
// maximises or restores a resizable host.
#pragma once

#include "soui/SWnd.h"

namespace SOUI {

class SCaption : public SWindow {
  SOUI_CLASS_NAME_EX(SCaption, SWindow, L"caption", Window)
 protected:
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool dragging_ = false;
  POINT pressScreen_{0, 0};
  RECT hostStart_{0, 0, 0, 0};
};

}  // namespace SOUI
