// "check" and "radio": a state picture and a text beside it. A check box
// toggles on a click; a radio button is checked by a click and unchecks the
// radio buttons of its group (same parent, same "group" name).
#pragma once

#include "soui/SWnd.h"

namespace SOUI {

class SCheckBox : public SWindow {
  SOUI_CLASS_NAME_EX(SCheckBox, SWindow, L"check", Window)
 public:
  SCheckBox();
  // "skin" (8 states: normal, hover, pushed, disabled; then the same checked),
  // "checked".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  void OnInitFinished(pugi::xml_node node) override;
  SIZE GetDesiredSize(int widthHint, int heightHint) override;

 protected:
  BOOL OnEraseBkgnd(IRenderTarget* rt) override;
  void OnPaint(IRenderTarget* rt) override;
  void OnClick() override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // The state picture's square and the text area.
  RECT GetMarkRect() const;
  int MarkSize() const;
  virtual void DrawMarkFallback(IRenderTarget* rt, const RECT& rc, int state, bool checked);
  ISkinObj* markSkin_ = nullptr;
  int textGap_ = 4;
};

class SRadioBox : public SCheckBox {
  SOUI_CLASS_NAME_EX(SRadioBox, SCheckBox, L"radio", Window)
 public:
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  LPCWSTR GetGroup() const { return group_.c_str(); }
  // Checks this radio and unchecks the others of its group (no event).
  void CheckInGroup();
  // The checked radio of this radio's group, or null.
  SRadioBox* GetGroupSelected();

 protected:
  void OnClick() override;
  void DrawMarkFallback(IRenderTarget* rt, const RECT& rc, int state, bool checked) override;
  std::wstring group_;
};

}  // namespace SOUI
