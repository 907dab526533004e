// Drawing: fonts, pens, render targets and the factory that makes them.
// Everything is drawn with cairo and pango.
#pragma once

#include <cairo.h>

#include <string>

#include "soui/IBitmap.h"
#include "soui/IObjRef.h"
#include "win32/types.h"

// Text layout flags of DrawText.
#ifndef DT_LEFT
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_WORD_ELLIPSIS 0x00040000
#endif

namespace SOUI {

// How DrawBitmapEx fills the destination (low 16 bits of the mode); the high
// 16 bits choose the filter: 0 none, 1 low, 2 medium, 3 high.
enum EXPAND_MODE { EM_NULL = 0, EM_STRETCH = 1, EM_TILE = 2 };
inline UINT MakeExpandMode(EXPAND_MODE mode, int filter) { return static_cast<UINT>(mode) | (static_cast<UINT>(filter) << 16); }

// Pen styles.
enum { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2 };

struct FontDesc {
  std::wstring face;  // as layouts name it; mapped to an installed face
  int size = 14;      // pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
};

struct IFont : IObjRef {
  virtual const FontDesc& GetDesc() const = 0;
  // The pango description (owned by the font).
  virtual void* GetPangoDesc() const = 0;
};

struct IPen : IObjRef {
  virtual COLORREF GetColor() const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetStyle() const = 0;
};

struct IRenderTarget : IObjRef {
  virtual SIZE GetSize() const = 0;
  // The cairo context everything is drawn with (owned by the target).
  virtual cairo_t* GetCairo() const = 0;
  // The memory target's picture; null for a target over a window.
  virtual IBitmap* GetCurrentBitmap() const = 0;
  // Memory targets only: a new, transparent picture of that size.
  virtual HRESULT Resize(SIZE size) = 0;

  // Coordinates passed in are offset by the viewport origin.
  virtual void SetViewportOrg(POINT pt) = 0;
  virtual POINT GetViewportOrg() const = 0;
  virtual void OffsetViewportOrg(int dx, int dy) = 0;

  virtual void PushClipRect(const RECT& rc) = 0;
  virtual void PopClip() = 0;
  virtual RECT GetClipBox() const = 0;

  // A device context over the target (win32/gdi.h) in the target's coordinates,
  // its clip kept; give it back with ReleaseDC before drawing on.
  virtual HDC GetDC(UINT flags = 0) = 0;
  virtual void ReleaseDC(HDC dc) = 0;

  // Returns the previous object with a reference the caller owns (may be null).
  virtual IPen* SelectPen(IPen* pen) = 0;
  virtual IFont* SelectFont(IFont* font) = 0;
  virtual IPen* GetCurrentPen() const = 0;
  virtual IFont* GetCurrentFont() const = 0;
  virtual COLORREF SetTextColor(COLORREF cr) = 0;
  virtual COLORREF GetTextColor() const = 0;

  // Sets every pixel of rc (no blending), e.g. to clear.
  virtual void FillSolidRect(const RECT& rc, COLORREF cr) = 0;
  // Blends a colour over rc.
  virtual void FillRectangle(const RECT& rc, COLORREF cr) = 0;
  // The outline of rc with the current pen, inside the rectangle.
  virtual void DrawRectangle(const RECT& rc) = 0;
  virtual void DrawRoundRect(const RECT& rc, POINT radius) = 0;
  virtual void FillRoundRect(const RECT& rc, POINT radius, COLORREF cr) = 0;
  virtual void DrawEllipse(const RECT& rc) = 0;
  virtual void FillEllipse(const RECT& rc, COLORREF cr) = 0;
  // A polyline through the points with the current pen.
  virtual void DrawLines(const POINT* pts, size_t count) = 0;

  // Draws text (len < 0: up to the terminator) in the current font and text
  // colour. With DT_CALCRECT only measures: rc gets the text's extent.
  virtual void DrawText(LPCWSTR text, int len, RECT* rc, UINT format, BYTE alpha = 255) = 0;
  virtual SIZE MeasureText(LPCWSTR text, int len) = 0;

  // Draws rcSrc of the bitmap into rcDest (see EXPAND_MODE).
  virtual void DrawBitmapEx(const RECT& rcDest, IBitmap* bmp, const RECT& rcSrc, UINT expandMode, BYTE alpha = 255) = 0;
  // Nine-patch: the margins of rcSrc keep their size, the middle stretches or tiles.
  virtual void DrawBitmap9Patch(const RECT& rcDest, IBitmap* bmp, const RECT& rcSrc, const RECT& margin, UINT expandMode,
                                BYTE alpha = 255) = 0;
  // The whole bitmap at its size with its top-left at (x, y).
  virtual void DrawBitmap(int x, int y, IBitmap* bmp, BYTE alpha = 255) = 0;

  // Memory targets only: writes the picture as PNG.
  virtual HRESULT SaveToPng(const char* path) const = 0;
};

struct IImgDecoderFactory : IObjRef {
  virtual LPCWSTR GetDescription() const = 0;
};

struct IRenderFactory : IObjRef {
  // A memory target of that size (transparent).
  virtual BOOL CreateRenderTarget(IRenderTarget** out, int width, int height) = 0;
  // A target drawing through someone else's cairo context (e.g. a window's paint).
  virtual BOOL CreateRenderTargetForCairo(IRenderTarget** out, cairo_t* cr, SIZE size) = 0;
  virtual BOOL CreateFont(IFont** out, const FontDesc& desc) = 0;
  virtual BOOL CreatePen(IPen** out, int style, COLORREF color, int width) = 0;
  virtual BOOL CreateBitmap(IBitmap** out) = 0;
  virtual void SetImgDecoderFactory(IImgDecoderFactory* decoder) = 0;
  virtual IImgDecoderFactory* GetImgDecoderFactory() const = 0;
};

// The cairo and pango render factory and the picture decoder (one reference each).
BOOL CreateRenderFactory(IRenderFactory** out);
BOOL CreateImgDecoderFactory(IImgDecoderFactory** out);

// The installed face used for a face named in a layout ("微软雅黑", "宋体" ...).
std::string MapFontFace(const std::wstring& face);

}  // namespace SOUI
