/*
 * Implements a horizontal or vertical slider whose value always lies in [min_, max_]. ThumbSize
 * feeds GetRailRect, which insets the rail by half a thumb at each end; GetThumbRect maps the
 * value onto that rail and ValueFromPoint maps a point back. OnPaint draws the rail, the filled
 * part and the thumb from those rects. Mouse, key and wheel input all go through ChangeByUser,
 * which clamps through SetValue and fires EventSliderPos only on a real change. The dragging_ flag
 * set by OnLButtonDown stays on until OnLButtonUp.
 */
#include "soui/controls/SSliderBar.h"

#include <algorithm>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"
#include "soui/controls/SCtrlEvents.h"

namespace SOUI {
using namespace ctl;

SSliderBar::SSliderBar() {
  focusable_ = TRUE;
  cursor_ = L"hand";
}

HRESULT SSliderBar::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  auto skin = [&](ISkinObj*& slot) {
    hr = SetSkinByName(slot, value, GetScale());
  };
  if (EqualNoCase(name, L"min")) {
    // Raising max to the new min keeps the range valid: with max 10, min=20 gives 20..20 rather
    // than a swapped 10..20.
    SetRange(ParseInt(value), std::max(max_, ParseInt(value)));
  } else if (EqualNoCase(name, L"max")) {
    // Likewise, with min 0, max=-5 gives -5..-5.
    SetRange(std::min(min_, ParseInt(value)), ParseInt(value));
  } else if (EqualNoCase(name, L"value")) {
    SetValue(ParseInt(value));
  } else if (EqualNoCase(name, L"vertical")) {
    vertical_ = ParseBool(value);
  } else if (EqualNoCase(name, L"railHeight")) {
    railHeight_ = std::max(1, ParseInt(value));
  } else if (EqualNoCase(name, L"thumbSkin")) {
    skin(thumbSkin_);
  } else if (EqualNoCase(name, L"posSkin")) {
    skin(posSkin_);
  } else if (EqualNoCase(name, L"bkgndSkin") || EqualNoCase(name, L"emptySkin")) {
    skin(emptySkin_);
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, hr);
}

void SSliderBar::SetRange(int nMin, int nMax) {
  // Reversed bounds are swapped, not refused, and the current value is then pulled into the new
  // range.
  if (nMax < nMin) std::swap(nMin, nMax);
  min_ = nMin;
  max_ = nMax;
  value_ = std::clamp(value_, min_, max_);
  Invalidate();
}

int SSliderBar::SetValue(int value) {
  // Out-of-range values are clamped rather than refused; the stored value is returned, so callers
  // see the clamping.
  value = std::clamp(value, min_, max_);
  if (value != value_) {
    value_ = value;
    Invalidate();
  }
  return value_;
}

SIZE SSliderBar::ThumbSize() const {
  if (thumbSkin_) return thumbSkin_->GetSkinSize();
  // Without a thumb skin the thumb is a square of 14 units scaled by GetScale as a percentage: at
  // 150 it is 21 pixels.
  const int s = 14 * GetScale() / 100;
  return SIZE{s, s};
}

SIZE SSliderBar::GetDesiredSize(int widthHint, int heightHint) {
  SIZE t = ThumbSize();
  // The cross size fits the larger of thumb and rail; the length along the rail is a fixed 100.
  const int across = std::max<int>(vertical_ ? t.cx : t.cy, railHeight_);
  return vertical_ ? SIZE{across, 100} : SIZE{100, across};
}

// The thumb travels between the rail's ends so that it never leaves the window.
RECT SSliderBar::GetRailRect() const {
  const RECT rc = GetClientRect();
  const SIZE t = ThumbSize();
  if (vertical_) {
    const int cx = (rc.left + rc.right) / 2;
    return RECT{cx - railHeight_ / 2, rc.top + t.cy / 2, cx - railHeight_ / 2 + railHeight_, rc.bottom - t.cy / 2};
  }
  const int cy = (rc.top + rc.bottom) / 2;
  return RECT{rc.left + t.cx / 2, cy - railHeight_ / 2, rc.right - t.cx / 2, cy - railHeight_ / 2 + railHeight_};
}

RECT SSliderBar::GetThumbRect() const {
  const RECT rail = GetRailRect();
  const RECT rc = GetClientRect();
  const SIZE t = ThumbSize();
  // At least 1, so an empty range (min_ == max_) puts the thumb at the rail start instead of
  // dividing by zero.
  const int range = std::max(1, max_ - min_);
  if (vertical_) {
    const int len = Height(rail);
    // The 64-bit product cannot overflow before the division: rail 200, range 0..100, value 25
    // puts the thumb centre 50 pixels below rail.top.
    const int y = rail.top + static_cast<int>(static_cast<long long>(len) * (value_ - min_) / range);
    const int cx = (rc.left + rc.right) / 2;
    return RECT{cx - t.cx / 2, y - t.cy / 2, cx - t.cx / 2 + t.cx, y - t.cy / 2 + t.cy};
  }
  const int len = Width(rail);
  const int x = rail.left + static_cast<int>(static_cast<long long>(len) * (value_ - min_) / range);
  const int cy = (rc.top + rc.bottom) / 2;
  return RECT{x - t.cx / 2, cy - t.cy / 2, x - t.cx / 2 + t.cx, cy - t.cy / 2 + t.cy};
}

int SSliderBar::ValueFromPoint(POINT pt) const {
  const RECT rail = GetRailRect();
  const int len = vertical_ ? Height(rail) : Width(rail);
  // A rail with no length (a window no longer than the thumb) maps every point to min_.
  if (len <= 0) return min_;
  const int at = vertical_ ? pt.y - rail.top : pt.x - rail.left;
  // Round to the nearest value.
  const long long v = (static_cast<long long>(at) * (max_ - min_) * 2 + len) / (2LL * len);
  return std::clamp(min_ + static_cast<int>(v), min_, max_);
}

void SSliderBar::OnPaint(IRenderTarget* rt) {
  const RECT rail = GetRailRect();
  const RECT thumb = GetThumbRect();
  const int state = GetSkinState();
  RECT filled = rail;
  // The filled part runs from the rail start to the thumb centre.
  if (vertical_) filled.bottom = (thumb.top + thumb.bottom) / 2;
  else filled.right = (thumb.left + thumb.right) / 2;
  // The empty skin covers the whole window height like the pictures are cut;
  // colours fall back to a thin rail.
  if (emptySkin_) emptySkin_->Draw(rt, rail, 0);
  else rt->FillRectangle(rail, RGBA(0xDD, 0xDD, 0xDD, 255));
  if (posSkin_) posSkin_->Draw(rt, filled, 0);
  else rt->FillRectangle(filled, state == WndState_Disable ? RGBA(0xAA, 0xAA, 0xAA, 255) : RGBA(0x2F, 0x8F, 0xEF, 255));
  if (thumbSkin_) {
    // The state is capped at the skin's last state, so a skin with fewer states than the window
    // still draws.
    thumbSkin_->Draw(rt, thumb, std::min(state, thumbSkin_->GetStates() - 1));
  } else if (!IsDisabled(TRUE)) {
    static const COLORREF fill[3] = {RGBA(0xFF, 0xFF, 0xFF, 255), RGBA(0xE6, 0xF0, 0xFB, 255), RGBA(0xCC, 0xDD, 0xF0, 255)};
    rt->FillEllipse(thumb, RGBA(0x2F, 0x8F, 0xEF, 255));
    // The inner ellipse is inset 2 pixels, and its fill is picked by the state clamped to the
    // three entries.
    rt->FillEllipse(RECT{thumb.left + 2, thumb.top + 2, thumb.right - 2, thumb.bottom - 2}, fill[std::clamp(state, 0, 2)]);
  }
}

void SSliderBar::ChangeByUser(int value) {
  const int old = value_;
  SetValue(value);
  // No event when clamping leaves value_ unchanged, such as Home pressed at min_.
  if (value_ == old) return;
  EventSliderPos evt(this);
  evt.nPos = value_;
  FireEvent(evt);
}

void SSliderBar::OnLButtonDown(UINT flags, POINT pt) {
  SWindow::OnLButtonDown(flags, pt);
  const RECT thumb = GetThumbRect();
  const int thumbMid = vertical_ ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
  if (PtIn(thumb, pt)) {
    // A press on the thumb keeps its offset from the thumb centre so the thumb does not jump under
    // the pointer; a press elsewhere first moves the value to that point.
    dragOffset_ = (vertical_ ? pt.y : pt.x) - thumbMid;
  } else {
    dragOffset_ = 0;
    ChangeByUser(ValueFromPoint(pt));
  }
  dragging_ = true;
}

void SSliderBar::OnMouseMove(UINT, POINT pt) {
  if (!dragging_) return;
  POINT at = pt;
  // Subtracting the offset keeps the grabbed spot of the thumb under the pointer.
  if (vertical_) at.y -= dragOffset_;
  else at.x -= dragOffset_;
  ChangeByUser(ValueFromPoint(at));
}

void SSliderBar::OnLButtonUp(UINT, POINT) {
  dragging_ = false;
  ReleaseCapture();
  // Removes WndState_PushDown from the window's state.
  ModifyState(0, WndState_PushDown, TRUE);
}

BOOL SSliderBar::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // One step is a hundredth of the range, at least 1: 0..1000 steps by 10, 0..50 by 1. Page Up and
  // Page Down move a tenth.
  const int step = std::max(1, (max_ - min_) / 100);
  if (msg == WM_KEYDOWN && !IsDisabled(TRUE)) {
    switch (wParam) {
      case VK_LEFT: case VK_UP: ChangeByUser(value_ - step); return TRUE;
      case VK_RIGHT: case VK_DOWN: ChangeByUser(value_ + step); return TRUE;
      case VK_HOME: ChangeByUser(min_); return TRUE;
      case VK_END: ChangeByUser(max_); return TRUE;
      case VK_PRIOR: ChangeByUser(value_ - std::max(1, (max_ - min_) / 10)); return TRUE;
      case VK_NEXT: ChangeByUser(value_ + std::max(1, (max_ - min_) / 10)); return TRUE;
      default: break;
    }
  }
  if (msg == WM_MOUSEWHEEL && !IsDisabled(TRUE)) {
    const short delta = static_cast<short>(HIWORD(wParam));
    // One step for each full 120 units of delta, and at least one: a delta of 240 moves two steps,
    // 60 moves one. A positive delta raises the value.
    ChangeByUser(value_ + (delta > 0 ? step : -step) * std::max(1, std::abs(delta) / 120));
    result = 0;
    return TRUE;
  }
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

}  // namespace SOUI
