// IBitmap over a cairo ARGB32 image surface.
#pragma once

#include <cairo.h>

#include "soui/IBitmap.h"

namespace SOUI {

class SBitmapCairo : public TObjRefImpl<IBitmap> {
 public:
  SBitmapCairo() = default;
  ~SBitmapCairo() override;

  HRESULT Init(int width, int height, const void* bits) override;
  HRESULT LoadFromFile(LPCWSTR path) override;
  HRESULT LoadFromMemory(const void* data, size_t size) override;
  UINT Width() const override;
  UINT Height() const override;
  SIZE Size() const override;
  int Stride() const override;
  const void* GetPixelBits() const override;
  void* LockPixelBits() override;
  void UnlockPixelBits(void* bits) override;

  // The surface the render target draws from or into; null before Init.
  cairo_surface_t* GetSurface() const { return surface_; }

 private:
  cairo_surface_t* surface_ = nullptr;
};

}  // namespace SOUI
