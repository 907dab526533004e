// "sliderbar": a value in a range shown by an empty rail, a filled part and
// a thumb. Mouse (press on the rail, drag the thumb), wheel and arrow keys
// change it while enabled; each change by the user fires EVT_SLIDER_POS.
#pragma once

#include "soui/SWnd.h"

namespace SOUI {

class SSliderBar : public SWindow {
  SOUI_CLASS_NAME_EX(SSliderBar, SWindow, L"sliderbar", Window)
 public:
  SSliderBar();
  // "min", "max", "value", "vertical", "thumbSkin", "posSkin", "bkgndSkin"
  // (also "emptySkin"), "railHeight".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  SIZE GetDesiredSize(int widthHint, int heightHint) override;

  void SetRange(int nMin, int nMax);
  // Clamped into the range; no event.
  int SetValue(int value);
  int GetValue() const { return value_; }
  // The thumb's rectangle and the rail's, in host coordinates.
  RECT GetThumbRect() const;
  RECT GetRailRect() const;
  // The value at a point on the rail.
  int ValueFromPoint(POINT pt) const;

 protected:
  BOOL OnEraseBkgnd(IRenderTarget* rt) override { return TRUE; }
  void OnPaint(IRenderTarget* rt) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Sets the value and fires the event when it changed.
  void ChangeByUser(int value);
  SIZE ThumbSize() const;

  int min_ = 0, max_ = 100, value_ = 0;
  bool vertical_ = false;
  bool dragging_ = false;
  int dragOffset_ = 0;  // pointer minus thumb start while dragging
  int railHeight_ = 4;
  ISkinObj* thumbSkin_ = nullptr;
  ISkinObj* posSkin_ = nullptr;
  ISkinObj* emptySkin_ = nullptr;
};

}  // namespace SOUI
