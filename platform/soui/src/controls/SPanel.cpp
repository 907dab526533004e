/*
 * Implements a scrolling window that draws its own scroll bars in strips cut from the client
 * rectangle. A derived view sets ranges with SetScrollRange. UpdateScrollBars then decides which
 * bars show, sets each page to the visible client size, clamps the positions and reports changes
 * through OnScrollPosChanged. Mouse input over the bars goes to OnSbMouse for hover, page clicks
 * and thumb dragging under capture; the wheel scrolls by scrollSpeed_ or by the line size.
 * SSkinScrollbar reads its bitmap as four columns by two rows of cells.
 */
#include "soui/controls/SPanel.h"

#include <algorithm>
#include <cstdlib>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"

namespace SOUI {
using namespace ctl;

// ---------------------------------------------------------------- skin

SIZE SSkinScrollbar::GetSkinSize() const {
  if (!bitmap_) return SIZE{0, 0};
  // A 64x32 bitmap gives 16x16 cells.
  return SIZE{static_cast<LONG>(bitmap_->Width() / 4), static_cast<LONG>(bitmap_->Height() / 2)};
}

void SSkinScrollbar::_DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) {
  if (!bitmap_) return;
  const SIZE cell = GetSkinSize();
  // The state carries the row in bits 4-7 and the column in bits 0-3, clamped to two rows and four
  // columns: 0x12 selects row 1, column 2.
  const int part = std::clamp((state >> 4) & 0x0F, 0, 1);
  const int col = std::clamp(state & 0x0F, 0, 3);
  const RECT src{col * cell.cx, part * cell.cy, (col + 1) * cell.cx, (part + 1) * cell.cy};
  // Both alphas combine: 255 with alpha_ 128 gives 128.
  rt->DrawBitmap9Patch(rc, bitmap_, src, margin_, MakeExpandMode(EM_STRETCH, filter_), static_cast<BYTE>(alpha * alpha_ / 255));
}

// ---------------------------------------------------------------- panel

SPanel::SPanel() = default;

HRESULT SPanel::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  if (EqualNoCase(name, L"sbSkin")) {
    hr = SetSkinByName(sbSkin_, value, GetScale());
  } else if (EqualNoCase(name, L"sbWid")) {
    sbWidth_ = std::max(0, ParseInt(value));
  } else if (EqualNoCase(name, L"scrollSpeed")) {
    scrollSpeed_ = std::max(0, ParseInt(value));
    return AfterAttribute(name, value, loading, S_FALSE);
  } else if (EqualNoCase(name, L"sbEnable")) {
    sbEnabled_ = ParseBool(value);
    // Applies at once, so the bars show or hide without waiting for a resize.
    UpdateScrollBars();
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, hr);
}

RECT SPanel::GetClientRect() const {
  RECT rc = SWindow::GetClientRect();
  // Each shown bar removes sbWidth_ from its side, never past the opposite edge.
  if (vbar_.shown) rc.right = std::max<int>(rc.left, rc.right - sbWidth_);
  if (hbar_.shown) rc.bottom = std::max<int>(rc.top, rc.bottom - sbWidth_);
  return rc;
}

void SPanel::UpdateScrollBars() {
  // A derived view's answer to a new position may run its user's code,
  // which may destroy it: the panel lives to the end.
  SAutoRefPtr<SWindow> self(this);
  const RECT full = SWindow::GetClientRect();
  const int w = Width(full), h = Height(full);
  const int contentW = hbar_.nMax - hbar_.nMin, contentH = vbar_.nMax - vbar_.nMin;
  // A shown bar takes room from the other direction, which may then need its bar too.
  bool v = sbEnabled_ && contentH > h;
  // Example with a 200x100 area, sbWidth_ 10, content 250 wide and 95 high: no vertical bar at
  // first (95 <= 100), the horizontal bar shows (250 > 200), then the vertical check below sees 95
  // > 90 and shows it too.
  bool hz = sbEnabled_ && contentW > (v ? w - sbWidth_ : w);
  if (!v && hz) v = sbEnabled_ && contentH > h - sbWidth_;
  const bool changed = v != vbar_.shown || hz != hbar_.shown;
  vbar_.shown = v;
  hbar_.shown = hz;
  const RECT client = GetClientRect();
  // Pages are the client size left after the bars.
  vbar_.nPage = Height(client);
  hbar_.nPage = Width(client);
  for (BOOL vert : {TRUE, FALSE}) {
    ScrollBarInfo& b = Bar(vert);
    // With range 0..500 and page 120, the last position is 380; a page larger than the range gives
    // nMin.
    const int maxPos = std::max(b.nMin, b.nMax - b.nPage);
    const int pos = std::clamp(b.nPos, b.nMin, maxPos);
    if (pos != b.nPos) {
      const int old = b.nPos;
      b.nPos = pos;
      // Positions are clamped after a resize or range change, and the derived view is told of each
      // change.
      OnScrollPosChanged(vert, old, pos);
    }
  }
  if (changed) {
    // The client area changed: children (and item views) lay out again.
    UpdateChildrenPosition();
    Invalidate();
  }
}

BOOL SPanel::SetScrollRange(BOOL bVertical, int nMin, int nMax, BOOL bRedraw) {
  ScrollBarInfo& b = Bar(bVertical);
  b.nMin = nMin;
  // nMax never falls below nMin.
  b.nMax = std::max(nMin, nMax);
  UpdateScrollBars();
  if (bRedraw) Invalidate();
  return TRUE;
}

BOOL SPanel::GetScrollRange(BOOL bVertical, int* lpMinPos, int* lpMaxPos) const {
  if (lpMinPos) *lpMinPos = Bar(bVertical).nMin;
  if (lpMaxPos) *lpMaxPos = Bar(bVertical).nMax;
  return TRUE;
}

int SPanel::SetScrollPos(BOOL bVertical, int nNewPos, BOOL bRedraw) {
  SAutoRefPtr<SWindow> self(this);  // as in UpdateScrollBars
  ScrollBarInfo& b = Bar(bVertical);
  const int maxPos = std::max(b.nMin, b.nMax - b.nPage);
  const int pos = std::clamp(nNewPos, b.nMin, maxPos);
  if (pos != b.nPos) {
    const int old = b.nPos;
    b.nPos = pos;
    OnScrollPosChanged(bVertical, old, pos);
    if (bRedraw) Invalidate();
  }
  // Returns the clamped position, which may differ from the one asked for.
  return b.nPos;
}

RECT SPanel::GetScrollBarRect(BOOL bVertical) const {
  const ScrollBarInfo& b = Bar(bVertical);
  if (!b.shown) return RECT{0, 0, 0, 0};
  const RECT full = SWindow::GetClientRect();
  const RECT client = GetClientRect();
  // The vertical strip stops at the client bottom, leaving the corner square for OnNcPaint.
  if (bVertical) return RECT{client.right, full.top, full.right, client.bottom};
  return RECT{full.left, client.bottom, client.right, full.bottom};
}

RECT SPanel::GetThumbRect(BOOL bVertical) const {
  const ScrollBarInfo& b = Bar(bVertical);
  RECT bar = GetScrollBarRect(bVertical);
  const int len = bVertical ? Height(bar) : Width(bar);
  const int extent = std::max(1, b.nMax - b.nMin);
  if (len <= 0) return RECT{0, 0, 0, 0};
  // The thumb is proportional to page over extent but at least sbWidth_ (or the bar length). With
  // length 200, page 100 and extent 400 it is 50 long; at position 150 of a 300 range it sits 75
  // along its 150 of travel. Products are widened to 64 bits so they do not overflow int.
  int thumb = std::max(std::min(len, sbWidth_), static_cast<int>(static_cast<long long>(len) * b.nPage / extent));
  thumb = std::min(thumb, len);
  const int travel = len - thumb;
  const int range = std::max(1, extent - b.nPage);
  const int at = static_cast<int>(static_cast<long long>(travel) * (b.nPos - b.nMin) / range);
  if (bVertical) return RECT{bar.left, bar.top + at, bar.right, bar.top + at + thumb};
  return RECT{bar.left + at, bar.top, bar.left + at + thumb, bar.bottom};
}

int SPanel::HitPart(BOOL bVertical, POINT pt) const {
  const RECT bar = GetScrollBarRect(bVertical);
  if (!PtIn(bar, pt)) return SB_PART_NONE;
  const RECT thumb = GetThumbRect(bVertical);
  if (PtIn(thumb, pt)) return SB_PART_THUMB;
  // A point before the thumb pages up, after it pages down.
  const bool before = bVertical ? pt.y < thumb.top : pt.x < thumb.left;
  return before ? SB_PART_PAGEUP : SB_PART_PAGEDOWN;
}

BOOL SPanel::OnScroll(BOOL bVertical, UINT uCode, int nPos) {
  ScrollBarInfo& b = Bar(bVertical);
  int pos = b.nPos;
  const int line = std::max(1, GetScrollLineSize(bVertical));
  switch (uCode) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= std::max(1, b.nPage); break;
    case SB_PAGEDOWN: pos += std::max(1, b.nPage); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = nPos; break;
    case SB_TOP: pos = b.nMin; break;
    // nMax is passed, and SetScrollPos clamps it to the last full page.
    case SB_BOTTOM: pos = b.nMax; break;
    default: return FALSE;
  }
  const int old = b.nPos;
  // Reports only whether the position actually changed.
  return SetScrollPos(bVertical, pos, TRUE) != old;
}

BOOL SPanel::OnMouseWheelScroll(WPARAM wParam) {
  const short delta = static_cast<short>(HIWORD(wParam));
  if (delta == 0) return FALSE;
  // The wheel scrolls vertically unless only the horizontal bar is shown.
  const BOOL vertical = vbar_.shown || !hbar_.shown;
  // A delta of 240 is 2 notches; smaller deltas such as 60 still count as 1.
  const int notches = std::max(1, std::abs(delta) / 120);
  const int step = scrollSpeed_ > 0 ? scrollSpeed_ : std::max(1, GetScrollLineSize(vertical));
  // A positive delta scrolls toward the start.
  const int pos = GetScrollPos(vertical) + (delta > 0 ? -1 : 1) * step * notches;
  return OnScroll(vertical, SB_THUMBPOSITION, pos);
}

BOOL SPanel::OnSbMouse(UINT msg, WPARAM wParam, POINT pt) {
  // With capture held, a button release anywhere ends the drag.
  if (msg == WM_LBUTTONUP && dragBar_ >= 0) {
    dragBar_ = -1;
    ReleaseCapture();
    Invalidate();
    return TRUE;
  }
  if (msg == WM_MOUSEMOVE && dragBar_ >= 0) {
    // dragBar_ is 1 for vertical, 0 for horizontal and -1 when no drag is in progress.
    const BOOL vert = dragBar_ == 1;
    const RECT bar = GetScrollBarRect(vert);
    const RECT thumb = GetThumbRect(vert);
    const ScrollBarInfo& b = Bar(vert);
    const int len = vert ? Height(bar) : Width(bar);
    const int thumbLen = vert ? Height(thumb) : Width(thumb);
    const int travel = std::max(1, len - thumbLen);
    const int at = (vert ? pt.y - bar.top : pt.x - bar.left) - dragOffset_;
    const int range = std::max(0, b.nMax - b.nMin - b.nPage);
    // Maps the thumb's offset back to a position: 75 pixels of 150 travel over a range of 300
    // gives nMin + 150.
    OnScroll(vert, SB_THUMBTRACK, b.nMin + static_cast<int>(static_cast<long long>(at) * range / travel));
    return TRUE;
  }
  // The vertical bar is tested first; a message over either bar is consumed there, including a
  // button release.
  for (BOOL vert : {TRUE, FALSE}) {
    const int part = HitPart(vert, pt);
    if (part == SB_PART_NONE) continue;
    if (msg == WM_MOUSEMOVE) {
      if (hoverBar_ != static_cast<int>(vert) || hoverPart_ != part) {
        hoverBar_ = vert;
        hoverPart_ = part;
        Invalidate();
      }
    } else if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
      if (part == SB_PART_THUMB) {
        const RECT thumb = GetThumbRect(vert);
        dragBar_ = vert;
        dragOffset_ = vert ? pt.y - thumb.top : pt.x - thumb.left;
        SetCapture();
        Invalidate();
      } else {
        // A click on the rail pages toward the point.
        OnScroll(vert, part == SB_PART_PAGEUP ? SB_PAGEUP : SB_PAGEDOWN, 0);
      }
    }
    return TRUE;
  }
  // Moving off both bars clears hover.
  if (msg == WM_MOUSEMOVE && hoverBar_ >= 0) {
    hoverBar_ = -1;
    hoverPart_ = SB_PART_NONE;
    Invalidate();
  }
  return FALSE;
}

BOOL SPanel::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if ((msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK) &&
      OnSbMouse(msg, wParam, pt)) {
    result = 0;
    return TRUE;
  }
  if (msg == WM_MOUSEWHEEL) {
    // Nothing to scroll: the wheel goes on to the parents.
    const ScrollBarInfo& b = Bar(vbar_.shown || !hbar_.shown);
    if (b.nMax - b.nMin <= b.nPage) return FALSE;
    OnMouseWheelScroll(wParam);
    result = 0;
    return TRUE;
  }
  if (msg == WM_MOUSELEAVE && hoverBar_ >= 0) {
    hoverBar_ = -1;
    hoverPart_ = SB_PART_NONE;
    Invalidate();
  }
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

void SPanel::OnSize(UINT type, SIZE size) {
  SWindow::OnSize(type, size);
  UpdateScrollBars();
}

void SPanel::DrawScrollBar(IRenderTarget* rt, BOOL vert) {
  const RECT bar = GetScrollBarRect(vert);
  if (Width(bar) <= 0 || Height(bar) <= 0) return;
  const RECT thumb = GetThumbRect(vert);
  int state = WndState_Normal;
  // Precedence is disabled, then dragged, then hovered thumb; hovering the rail draws as normal.
  if (IsDisabled(TRUE)) state = WndState_Disable;
  else if (dragBar_ == static_cast<int>(vert)) state = WndState_PushDown;
  else if (hoverBar_ == static_cast<int>(vert) && hoverPart_ == SB_PART_THUMB) state = WndState_Hover;
  if (sbSkin_) {
    // SSkinScrollbar skins get the part and state packed together; other skins get the plain
    // state, clamped to their last state.
    const bool parts = sbSkin_->IsClass(SSkinScrollbar::GetClassName());
    sbSkin_->Draw(rt, bar, parts ? SSkinScrollbar::MakeSbState(SB_PART_RAIL, 0) : 0);
    sbSkin_->Draw(rt, thumb, parts ? SSkinScrollbar::MakeSbState(SB_PART_THUMB, state) : std::min(state, sbSkin_->GetStates() - 1));
    return;
  }
  // The fallback thumb colour is indexed directly by state.
  static const COLORREF thumbColors[4] = {RGBA(0xC8, 0xC8, 0xC8, 255), RGBA(0xA8, 0xA8, 0xA8, 255),
                                          RGBA(0x88, 0x88, 0x88, 255), RGBA(0xE0, 0xE0, 0xE0, 255)};
  rt->FillRectangle(bar, RGBA(0xF2, 0xF2, 0xF2, 255));
  RECT t = thumb;
  // The thumb is inset 3 pixels across the bar.
  if (vert) { t.left += 3; t.right -= 3; } else { t.top += 3; t.bottom -= 3; }
  rt->FillRoundRect(t, POINT{3, 3}, thumbColors[state]);
}

void SPanel::OnNcPaint(IRenderTarget* rt) {
  SWindow::OnNcPaint(rt);
  DrawScrollBar(rt, TRUE);
  DrawScrollBar(rt, FALSE);
  // When both bars show, the corner between them is filled to match the rail.
  if (vbar_.shown && hbar_.shown) {
    const RECT full = SWindow::GetClientRect();
    const RECT client = GetClientRect();
    rt->FillRectangle(RECT{client.right, client.bottom, full.right, full.bottom}, RGBA(0xF2, 0xF2, 0xF2, 255));
  }
}

}  // namespace SOUI
