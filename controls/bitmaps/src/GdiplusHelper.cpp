#include "controls/GdiplusHelper.h"

#include <cstring>

#include "soui/SApp.h"

using namespace Gdiplus;

namespace {

ULONG_PTR g_gdiplusToken = 0;

SOUI::IBitmap* NewRenderBitmap() {
  SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr();
  SOUI::IRenderFactory* factory = app ? app->GetRenderFactory() : nullptr;
  SOUI::IBitmap* bitmap = nullptr;
  if (!factory || !factory->CreateBitmap(&bitmap)) return nullptr;
  return bitmap;
}

// A new blank bitmap; null when it cannot be made.
Bitmap* NewBitmap(int width, int height, PixelFormat format) {
  auto* bitmap = new Bitmap(width, height, format);
  if (bitmap->GetLastStatus() == Ok) return bitmap;
  delete bitmap;
  return nullptr;
}

// A new bitmap of `format` whose pixels are `rows` (32 bits each, width x 4
// bytes a row) locked as `rowsFormat`; null (and nothing kept or read) when it
// cannot be made, locked or unlocked.
Bitmap* NewBitmapFromRows(int width, int height, PixelFormat format, const void* rows, PixelFormat rowsFormat) {
  // The bitmap checks the size: the byte count is taken from it only once it exists.
  Bitmap* bitmap = NewBitmap(width, height, format);
  if (!bitmap) return nullptr;
  Rect all(0, 0, width, height);
  BitmapData data;
  if (bitmap->LockBits(&all, ImageLockModeWrite, rowsFormat, &data) != Ok) {
    delete bitmap;
    return nullptr;
  }
  std::memcpy(data.Scan0, rows, static_cast<size_t>(data.Stride) * data.Height);
  if (bitmap->UnlockBits(&data) != Ok) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

}  // namespace

Bitmap* MakeCircleBitmap(Bitmap* src) {
  if (!src) return nullptr;
  const INT w = static_cast<INT>(src->GetWidth()), h = static_cast<INT>(src->GetHeight());
  Bitmap* dst = NewBitmap(w, h, PixelFormat32bppARGB);
  if (!dst) return nullptr;
  Graphics graphics(dst);
  TextureBrush brush(src, WrapModeClamp, 0, 0, w, h);
  if (w > 0 && h > 0) brush.ScaleTransform(static_cast<REAL>(dst->GetWidth()) / w, static_cast<REAL>(dst->GetHeight()) / h,
                                           MatrixOrderPrepend);
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  graphics.FillEllipse(&brush, 0, 0, w, h);
  return dst;
}

Bitmap* BitmapFromSouiBitmap(SOUI::IBitmap* bitmap) {
  if (!bitmap) return nullptr;
  const int w = static_cast<int>(bitmap->Width()), h = static_cast<int>(bitmap->Height());
  const void* bits = bitmap->GetPixelBits();
  if (!bits) return nullptr;
  // The toolkit's pixels are premultiplied: locking in that format lets the
  // library store them straight.
  return NewBitmapFromRows(w, h, PixelFormat32bppARGB, bits, PixelFormat32bppPARGB);
}

Bitmap* BitmapFromPixels(int width, const void* pixels, int height, PixelFormat format) {
  if (!pixels) return nullptr;
  // Every format a bitmap can be made in has 32 bits a pixel.
  return NewBitmapFromRows(width, height, format, pixels, format);
}

SOUI::IBitmap* SouiBitmapFromBitmap(Bitmap* bitmap) {
  if (!bitmap) return nullptr;
  const INT w = static_cast<INT>(bitmap->GetWidth()), h = static_cast<INT>(bitmap->GetHeight());
  Rect all(0, 0, w, h);
  BitmapData data;
  // Premultiplied on the way into the toolkit.
  if (bitmap->LockBits(&all, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok) return nullptr;
  SOUI::IBitmap* result = NewRenderBitmap();
  if (result && FAILED(result->Init(w, h, data.Scan0))) {
    result->Release();
    result = nullptr;
  }
  bitmap->UnlockBits(&data);
  return result;
}

Bitmap* BitmapFromBytes(const void* bytes, size_t size) {
  if (!bytes) return nullptr;
  HGLOBAL mem = GlobalAlloc(GMEM_FIXED, size);
  if (!mem) return nullptr;
  std::memcpy(mem, bytes, size);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(mem, TRUE, &stream))) {
    GlobalFree(mem);
    return nullptr;
  }
  Bitmap* picture = Bitmap::FromStream(stream);
  stream->Release();  // the picture keeps its own reference
  if (picture && picture->GetLastStatus() != Ok) {
    delete picture;
    picture = nullptr;
  }
  return picture;
}

Bitmap* ScaleBitmap(Bitmap* src, int width, int height) {
  if (!src) return nullptr;
  Bitmap* dst = NewBitmap(width, height, PixelFormat32bppPARGB);
  if (!dst) return nullptr;
  Graphics graphics(dst);
  if (graphics.DrawImage(src, 0, 0, width, height) != Ok) {
    delete dst;
    return nullptr;
  }
  return dst;
}

SOUI::IBitmap* SouiBitmapFromBytes(const void* bytes, size_t size) {
  Bitmap* picture = BitmapFromBytes(bytes, size);
  SOUI::IBitmap* result = SouiBitmapFromBitmap(picture);
  delete picture;
  return result;
}

bool StartGdiplus() {
  GdiplusStartupInput input;
  return GdiplusStartup(&g_gdiplusToken, &input, nullptr) == Ok;
}

void StopGdiplus() { GdiplusShutdown(g_gdiplusToken); }
