// "captionex": a caption whose drag mode chooses what dragging it does.
//   0  the control moves itself inside its parent
//   1  the host window moves (the plain caption)
//   any other value: presses, double clicks and moves do nothing
#pragma once

#include "soui/controls/SCaption.h"

namespace SOUI {

class SCaptionEx : public SCaption {
  SOUI_CLASS_NAME_EX(SCaptionEx, SCaption, L"captionex", Window)
 public:
  SCaptionEx() = default;

  void SetDragMode(int mode) { dragMode_ = mode; }
  int GetDragMode() const { return dragMode_; }
  bool IsDragging() const { return dragging_ != 0; }

  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  int dragMode_ = 1;
  int dragging_ = 0;
  int lastX_ = 0;  // host client coordinates, written on every press before use
  int lastY_ = 0;
};

}  // namespace SOUI
