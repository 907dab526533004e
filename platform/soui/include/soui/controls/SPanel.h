// "div": a window with vertical and horizontal scroll bars (skin "sbSkin",
// width "sbWid"), wheel scrolling, and the scroll range and position that the
// list views build on. The client rectangle excludes the shown bars.
#pragma once

#include "soui/SSkinImgList.h"
#include "soui/SWnd.h"

namespace SOUI {

// Scroll bar parts, for the skin's rows and for hit tests.
enum { SB_PART_NONE = -1, SB_PART_THUMB = 0, SB_PART_RAIL = 1, SB_PART_PAGEUP = 2, SB_PART_PAGEDOWN = 3 };
// Scroll codes of OnScroll.
enum { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8 };
enum { SSB_NULL = 0, SSB_HORZ = 1, SSB_VERT = 2, SSB_BOTH = 3 };

// "scrollbar" skin: a picture cut into 4 columns (normal, hover, pushed,
// disabled) and 2 rows (thumb, rail), each cell drawn as a nine-patch with
// "margin". Draw's state is MakeSbState(part, state).
class SSkinScrollbar : public SSkinImgFrame {
  SOUI_CLASS_NAME_EX(SSkinScrollbar, SSkinImgFrame, L"scrollbar", Skin)
 public:
  static int MakeSbState(int part, int state) { return (part << 4) | (state & 0x0F); }
  int GetStates() const override { return 4; }
  SIZE GetSkinSize() const override;

 protected:
  void _DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) override;
};

struct ScrollBarInfo {
  int nMin = 0, nMax = 0;  // content extent
  int nPage = 0;           // visible extent
  int nPos = 0;
  bool shown = false;
  bool enabled = true;
};

class SPanel : public SWindow {
  SOUI_CLASS_NAME_EX(SPanel, SWindow, L"div", Window)
 public:
  SPanel();
  // "sbSkin", "sbWid", "scrollSpeed" (pixels per wheel notch, 0: a line),
  // "sbEnable" (0: no bars are shown).
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  RECT GetClientRect() const override;

  // The range is [nMin, nMax]; the bar shows while nMax - nMin exceeds the page.
  BOOL SetScrollRange(BOOL bVertical, int nMin, int nMax, BOOL bRedraw = TRUE);
  BOOL GetScrollRange(BOOL bVertical, int* lpMinPos, int* lpMaxPos) const;
  int GetScrollPage(BOOL bVertical) const { return Bar(bVertical).nPage; }
  // Clamped to [nMin, nMax - nPage]; returns the position taken.
  int SetScrollPos(BOOL bVertical, int nNewPos, BOOL bRedraw = TRUE);
  int GetScrollPos(BOOL bVertical) const { return Bar(bVertical).nPos; }
  BOOL HasScrollBar(BOOL bVertical) const { return Bar(bVertical).shown; }
  int GetSbWidth() const { return sbWidth_; }
  // The bar's rectangle (empty when hidden) and its thumb.
  RECT GetScrollBarRect(BOOL bVertical) const;
  RECT GetThumbRect(BOOL bVertical) const;

  // Scrolls like a user would: the position changes and OnScroll learns of it.
  // Returns whether the position changed.
  virtual BOOL OnScroll(BOOL bVertical, UINT uCode, int nPos);
  virtual int GetScrollLineSize(BOOL bVertical) { return 20; }

 protected:
  void OnNcPaint(IRenderTarget* rt) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnSize(UINT type, SIZE size) override;
  // Called after the position of a bar changed (by code or by the user).
  virtual void OnScrollPosChanged(BOOL bVertical, int oldPos, int newPos) {}
  // The content extent changed the bars: the page sizes follow the client.
  void UpdateScrollBars();
  // Mouse over the bars: handled here; false when the point is elsewhere.
  BOOL OnSbMouse(UINT msg, WPARAM wParam, POINT pt);
  BOOL OnMouseWheelScroll(WPARAM wParam);
  int HitPart(BOOL bVertical, POINT pt) const;
  const ScrollBarInfo& Bar(BOOL bVertical) const { return bVertical ? vbar_ : hbar_; }
  ScrollBarInfo& Bar(BOOL bVertical) { return bVertical ? vbar_ : hbar_; }
  void DrawScrollBar(IRenderTarget* rt, BOOL bVertical);

  ScrollBarInfo vbar_, hbar_;
  int sbWidth_ = 16;
  int scrollSpeed_ = 0;
  bool sbEnabled_ = true;
  ISkinObj* sbSkin_ = nullptr;
  // Dragging a thumb: which bar, the pointer's offset into the thumb.
  int dragBar_ = -1;  // -1 none, 0 horizontal, 1 vertical
  int dragOffset_ = 0;
  int hoverBar_ = -1, hoverPart_ = SB_PART_NONE;
};

}  // namespace SOUI
