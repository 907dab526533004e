/*
 * Check box and radio box controls: attributes, sizing, and painting a mark from a skin or a drawn
 * fallback, with the text to its right. A click or the space key toggles the check and fires a
 * command. Radio boxes look for siblings under the same parent with the same group string, and
 * checking one unchecks the rest.
 */
#include "soui/controls/SCheckRadio.h"

#include <algorithm>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"
#include "soui/controls/SCommonControls.h"

namespace SOUI {
using namespace ctl;

SCheckBox::SCheckBox() {
  focusable_ = TRUE;
  cursor_ = L"hand";
  valign_ = DT_VCENTER;
}

HRESULT SCheckBox::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  if (EqualNoCase(name, L"skin") || EqualNoCase(name, L"checkSkin")) {
    hr = SetSkinByName(markSkin_, value, GetScale());
  } else if (EqualNoCase(name, L"checked")) {
    ModifyState(ParseBool(value) ? WndState_Check : 0, ParseBool(value) ? 0 : WndState_Check);
  } else if (EqualNoCase(name, L"textGap")) {
    textGap_ = ParseInt(value);
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, hr);
}

void SCheckBox::OnInitFinished(pugi::xml_node node) { TakeNodeText(this, node); }

int SCheckBox::MarkSize() const {
  if (markSkin_) {
    SIZE sz = markSkin_->GetSkinSize();
    return std::max<int>(sz.cx, sz.cy);
  }
  // Without a skin the mark is 14 pixels at scale 100, so 21 at scale 150.
  return 14 * GetScale() / 100;
}

RECT SCheckBox::GetMarkRect() const {
  const RECT rc = GetClientRect();
  SIZE sz = markSkin_ ? markSkin_->GetSkinSize() : SIZE{MarkSize(), MarkSize()};
  // The mark sits at the left edge, centred vertically.
  const int top = rc.top + (Height(rc) - sz.cy) / 2;
  return RECT{rc.left, top, rc.left + sz.cx, top + sz.cy};
}

SIZE SCheckBox::GetDesiredSize(int, int) {
  SIZE text = MeasureWndText(font_, text_.c_str(), -1, DT_SINGLELINE, -1);
  const int mark = markSkin_ ? markSkin_->GetSkinSize().cx : MarkSize();
  const int markH = markSkin_ ? markSkin_->GetSkinSize().cy : MarkSize();
  // The gap counts only when there is text; the height is the taller of mark and text.
  SIZE sz{mark + (text_.empty() ? 0 : textGap_ + text.cx), std::max<int>(markH, text.cy)};
  sz.cx += margin_.left + margin_.right + padding_.left + padding_.right;
  sz.cy += margin_.top + margin_.bottom + padding_.top + padding_.bottom;
  return sz;
}

BOOL SCheckBox::OnEraseBkgnd(IRenderTarget* rt) {
  // The window skin is the state picture here, not a background.
  if (colorBkgnd_ != CR_INVALID) rt->FillRectangle(GetClientRect(), colorBkgnd_);
  return TRUE;
}

void SCheckBox::DrawMarkFallback(IRenderTarget* rt, const RECT& rc, int state, bool checked) {
  DrawFallbackFrame(rt, rc, state, IsFocused());
  if (checked) {
    const int inset = std::max(3, Width(rc) / 4);
    rt->FillRectangle(RECT{rc.left + inset, rc.top + inset, rc.right - inset, rc.bottom - inset},
                      state == WndState_Disable ? RGBA(0xAA, 0xAA, 0xAA, 255) : RGBA(0x2F, 0x6F, 0xB5, 255));
  }
}

void SCheckBox::OnPaint(IRenderTarget* rt) {
  const RECT mark = GetMarkRect();
  const int state = GetSkinState();
  const bool checked = IsChecked();
  if (markSkin_) {
    // Pictures with 8 states carry the checked looks in their second half.
    const int states = markSkin_->GetStates();
    // With 8 or more states, a checked window draws frame state + 4, so state 1 draws frame 5;
    // smaller skins draw frame 1 when checked, or frame 0 if they have only one state.
    markSkin_->Draw(rt, mark, checked ? (states >= 8 ? state + 4 : std::min(states - 1, 1)) : state);
  } else {
    DrawMarkFallback(rt, mark, state, checked);
  }
  if (text_.empty()) return;
  RECT rc = GetClientRect();
  // Text starts textGap_ pixels past the mark, whatever the padding.
  rc.left = mark.right + textGap_;
  DrawText(rt, text_.c_str(), -1, rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | (dotted_ ? DT_END_ELLIPSIS : 0));
}

void SCheckBox::OnClick() {
  SetCheck(!IsChecked());
  FireCommand();
}

BOOL SCheckBox::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_KEYDOWN && wParam == VK_SPACE) {
    // Space is swallowed even on a disabled box, which then does not toggle.
    if (!IsDisabled(TRUE)) OnClick();
    result = 0;
    return TRUE;
  }
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

HRESULT SRadioBox::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"group")) {
    // A null group becomes the empty string, so all radios without a group share one group.
    group_ = value ? value : L"";
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  HRESULT hr = SCheckBox::SetAttribute(name, value, loading);
  // A radio checked at run time takes the group's check from the others.
  if (!loading && EqualNoCase(name, L"checked") && IsChecked()) CheckInGroup();
  return hr;
}

namespace {
template <class Fn>
void ForEachInGroup(SRadioBox* self, Fn fn) {
  SWindow* parent = self->GetParent();
  // Without a parent the radio is its own group.
  if (!parent) {
    fn(self);
    return;
  }
  for (size_t i = 0; i < parent->GetChildrenCount(); ++i) {
    SWindow* w = parent->GetChild(i);
    if (!w->IsClass(SRadioBox::GetClassName())) continue;
    auto* r = static_cast<SRadioBox*>(w);
    // Membership is by class and equal group string; the radio itself matches when it is among its
    // parent's children.
    if (std::wstring(r->GetGroup()) == self->GetGroup()) fn(r);
  }
}
}  // namespace

void SRadioBox::CheckInGroup() {
  ForEachInGroup(this, [this](SRadioBox* r) {
    if (r != this && r->IsChecked()) r->SetCheck(FALSE);
  });
  SetCheck(TRUE);
}

SRadioBox* SRadioBox::GetGroupSelected() {
  SRadioBox* found = nullptr;
  ForEachInGroup(this, [&found](SRadioBox* r) {
    // The first checked radio in child order wins; the result is null when none is checked.
    if (!found && r->IsChecked()) found = r;
  });
  return found;
}

void SRadioBox::OnClick() {
  if (IsChecked()) return;  // a checked radio stays checked; nothing changes
  CheckInGroup();
  FireCommand();
}

void SRadioBox::DrawMarkFallback(IRenderTarget* rt, const RECT& rc, int state, bool checked) {
  static const COLORREF edge[4] = {RGBA(0x99, 0x99, 0x99, 255), RGBA(0x4A, 0x90, 0xD9, 255),
                                   RGBA(0x2F, 0x6F, 0xB5, 255), RGBA(0xCC, 0xCC, 0xCC, 255)};
  // The state is clamped into 0..3 to index the edge table; the white ellipse one pixel inside
  // leaves a one-pixel ring.
  rt->FillEllipse(rc, edge[std::clamp(state, 0, 3)]);
  rt->FillEllipse(RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1}, RGBA(0xFF, 0xFF, 0xFF, 255));
  if (checked) {
    const int inset = std::max(3, Width(rc) / 4);
    rt->FillEllipse(RECT{rc.left + inset, rc.top + inset, rc.right - inset, rc.bottom - inset},
                    state == WndState_Disable ? edge[3] : edge[2]);
  }
}

}  // namespace SOUI
