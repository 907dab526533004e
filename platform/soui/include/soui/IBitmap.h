// A picture in memory: 32-bit premultiplied BGRA (cairo ARGB32), rows of
// width x 4 bytes, top row first.
#pragma once

#include <cstddef>

#include "soui/IObjRef.h"
#include "win32/types.h"

namespace SOUI {

struct IBitmap : IObjRef {
  // Makes a w x h picture; bits (rows of w x 4 bytes, top first) are copied
  // as they are, or the picture starts fully transparent when bits is null.
  virtual HRESULT Init(int width, int height, const void* bits) = 0;
  // Decodes PNG, JPEG, BMP, GIF (first frame), TIFF or ICO.
  virtual HRESULT LoadFromFile(LPCWSTR path) = 0;
  virtual HRESULT LoadFromMemory(const void* data, size_t size) = 0;
  virtual UINT Width() const = 0;
  virtual UINT Height() const = 0;
  virtual SIZE Size() const = 0;
  // Row length in bytes (always width x 4).
  virtual int Stride() const = 0;
  virtual const void* GetPixelBits() const = 0;
  // Writable pixels; UnlockPixelBits tells the bitmap they changed.
  virtual void* LockPixelBits() = 0;
  virtual void UnlockPixelBits(void* bits) = 0;
};

// A new empty bitmap with one reference.
IBitmap* CreateBitmapObject();
// A bitmap decoded from a file or from bytes; null when decoding fails.
IBitmap* LoadBitmapFromFile(LPCWSTR path);
IBitmap* LoadBitmapFromMemory(const void* data, size_t size);

}  // namespace SOUI
