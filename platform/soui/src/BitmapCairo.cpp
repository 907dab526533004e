/*
 * Backs IBitmap with a cairo ARGB32 image surface that Init creates and fills, either from the
 * caller's pixels or with zeros. The file and memory loaders decode through DecodePicture and end
 * in Init. Pixel access flushes cairo before handing out the data and marks the surface dirty
 * afterwards, so direct writes and cairo drawing stay in step. The free functions create bitmaps
 * and release them again when loading fails.
 */
#include "BitmapCairo.h"

#include <cstring>

#include "ImageDecoder.h"
#include "WideText.h"
#include "win32/files.h"

namespace SOUI {

SBitmapCairo::~SBitmapCairo() {
  if (surface_) cairo_surface_destroy(surface_);
}

HRESULT SBitmapCairo::Init(int width, int height, const void* bits) {
  // Negative sizes are refused; a zero size gives an empty surface and copies nothing.
  if (width < 0 || height < 0) return E_INVALIDARG;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return E_OUTOFMEMORY;
  }
  // ARGB32 rows are always width x 4 bytes, so the pixels are one block.
  cairo_surface_flush(s);
  auto* dst = cairo_image_surface_get_data(s);
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  if (dst && bytes) {
    // The bits are copied unchanged, so they must already be premultiplied in the surface's
    // layout, as DecodePicture delivers them; without bits the surface starts fully transparent.
    if (bits)
      std::memcpy(dst, bits, bytes);
    else
      std::memset(dst, 0, bytes);
  }
  cairo_surface_mark_dirty(s);
  // The old surface is dropped only once the new one exists, so a failed Init leaves the bitmap as
  // it was.
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = s;
  return S_OK;
}

HRESULT SBitmapCairo::LoadFromFile(LPCWSTR path) {
  if (!path) return E_INVALIDARG;
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(WidePathToNative(path).c_str(), bytes)) return E_FAIL;
  return LoadFromMemory(bytes.data(), bytes.size());
}

HRESULT SBitmapCairo::LoadFromMemory(const void* data, size_t size) {
  DecodedPicture pic;
  if (!DecodePicture(data, size, pic)) return E_FAIL;
  return Init(pic.width, pic.height, pic.bgra.data());
}

UINT SBitmapCairo::Width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
UINT SBitmapCairo::Height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }
SIZE SBitmapCairo::Size() const { return SIZE{static_cast<LONG>(Width()), static_cast<LONG>(Height())}; }
int SBitmapCairo::Stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

const void* SBitmapCairo::GetPixelBits() const {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

// Callers write through this pointer and must call UnlockPixelBits afterwards, which tells cairo
// that the pixels changed.
void* SBitmapCairo::LockPixelBits() {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

void SBitmapCairo::UnlockPixelBits(void*) {
  if (surface_) cairo_surface_mark_dirty(surface_);
}

IBitmap* CreateBitmapObject() { return new SBitmapCairo(); }

IBitmap* LoadBitmapFromFile(LPCWSTR path) {
  auto* bmp = new SBitmapCairo();
  if (FAILED(bmp->LoadFromFile(path))) {
    bmp->Release();
    return nullptr;
  }
  return bmp;
}

IBitmap* LoadBitmapFromMemory(const void* data, size_t size) {
  auto* bmp = new SBitmapCairo();
  if (FAILED(bmp->LoadFromMemory(data, size))) {
    bmp->Release();
    return nullptr;
  }
  return bmp;
}

}  // namespace SOUI
