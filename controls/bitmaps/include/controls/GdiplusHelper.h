// Pictures between the picture library (straight alpha) and the toolkit's
// render bitmaps (premultiplied): premultiplied on the way in, straight
// again on the way out, so a round trip keeps every pixel. Render bitmaps
// come from the application's render factory. A null input gives null.
#pragma once

#include <cstddef>

#include "gdiplus/gdiplus.h"
#include "soui/IBitmap.h"

// A copy of the picture, the same size, transparent outside the ellipse
// inscribed in it, with an antialiased rim. The caller keeps src.
Gdiplus::Bitmap* MakeCircleBitmap(Gdiplus::Bitmap* src);
// A new straight-alpha bitmap with the render bitmap's pixels.
Gdiplus::Bitmap* BitmapFromSouiBitmap(SOUI::IBitmap* bitmap);
// A new render bitmap with the picture's pixels; the caller keeps the picture.
SOUI::IBitmap* SouiBitmapFromBitmap(Gdiplus::Bitmap* bitmap);
// A new bitmap in `format` filled from rows of width x bits-per-pixel / 8
// bytes; null, with no pixel read, for a size no bitmap can have.
Gdiplus::Bitmap* BitmapFromPixels(int width, const void* pixels, int height, Gdiplus::PixelFormat format);
// A render bitmap decoded from picture bytes.
SOUI::IBitmap* SouiBitmapFromBytes(const void* bytes, size_t size);
// A picture decoded from bytes; null when they are none.
Gdiplus::Bitmap* BitmapFromBytes(const void* bytes, size_t size);
// A new width x height copy of the picture, filtered; the caller keeps src.
Gdiplus::Bitmap* ScaleBitmap(Gdiplus::Bitmap* src, int width, int height);

bool StartGdiplus();
void StopGdiplus();
