// Device-context copies between cairo surfaces: BitBlt (SRCCOPY) and
// AlphaBlend over premultiplied pixels, and device contexts made around any
// cairo context (a render target, an engine's off-screen view).
//
// A device context from Win32CreateCairoDc describes itself (no table), so a
// module that links this layer on its own can hand one to the program. Pass
// only device contexts of this layer.
#pragma once

#include "win32/windowing.h"

#define SRCCOPY 0x00CC0020
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};

// A device context over `cairo` (a cairo_t*; a reference is kept) whose
// coordinate (0,0) lies at (originX, originY) of the context. DeleteDC frees it.
HDC Win32CreateCairoDc(void* cairo, int originX = 0, int originY = 0);
BOOL DeleteDC(HDC hdc);

// Only SRCCOPY: the destination takes the source pixels, alpha included.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
// AC_SRC_OVER of the premultiplied source (AC_SRC_ALPHA is required), scaled by
// SourceConstantAlpha / 255.
BOOL AlphaBlend(HDC dst, int x, int y, int cx, int cy, HDC src, int xs, int ys, int cxs, int cys,
                BLENDFUNCTION blend);
