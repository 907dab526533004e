#include "controls/ASyncBitmap.h"

#include <memory>
#include <vector>

#include "controls/GdiplusHelper.h"
#include "win32/files.h"

namespace SOUI {

void CASyncBitmap::SetActive(bool active) {
  active_ = active;
  std::lock_guard<std::mutex> guard(lock_);
  if (!active_.load() && bitmap_) bitmap_ = nullptr;
}

void CASyncBitmap::SetRequest(ImageShape shape, const RECT& target) {
  std::lock_guard<std::mutex> guard(lock_);
  shape_ = shape;
  target_ = target;
}

ImageShape CASyncBitmap::GetShape() {
  std::lock_guard<std::mutex> guard(lock_);
  return shape_;
}

RECT CASyncBitmap::GetTarget() {
  std::lock_guard<std::mutex> guard(lock_);
  return target_;
}

SAutoRefPtr<IBitmap> CASyncBitmap::GetBitmap() const { return active_.load() ? bitmap_ : SAutoRefPtr<IBitmap>(); }

void CASyncBitmap::Store(IBitmap* decoded) {
  std::lock_guard<std::mutex> guard(lock_);
  bitmap_ = decoded;
  if (decoded) decoded->Release();  // the smart pointer keeps its own reference
}

IBitmap* CASyncBitmap::Decode(const void* bytes, size_t size) {
  std::unique_ptr<Gdiplus::Bitmap> picture(BitmapFromBytes(bytes, size));
  if (!picture) return nullptr;
  // Only what the control shows is kept: a larger picture at the control's size.
  const RECT target = GetTarget();
  const int w = static_cast<int>(target.right - target.left), h = static_cast<int>(target.bottom - target.top);
  if (w > 0 && h > 0 && (picture->GetWidth() > static_cast<UINT>(w) || picture->GetHeight() > static_cast<UINT>(h))) {
    picture.reset(ScaleBitmap(picture.get(), w, h));
    if (!picture) return nullptr;
  }
  if (GetShape() == ImageShape::Circle) {
    picture.reset(MakeCircleBitmap(picture.get()));
    if (!picture) return nullptr;
  }
  return SouiBitmapFromBitmap(picture.get());
}

void CASyncBitmap::LoadData(const void* bytes, size_t size) {
  if (!active_.load() || !bytes || size == 0) return;
  // The size comes from the header: a picture of too many pixels is never
  // decoded, like bytes that are no picture.
  Gdiplus::PictureHeader header;
  const bool fits = Gdiplus::ReadPictureHeader(bytes, size, &header) == Gdiplus::Ok && header.pixels <= kMaxPixels;
  Store(fits ? Decode(bytes, size) : nullptr);
}

void CASyncBitmap::LoadFile(LPCWSTR path) {
  if (!active_.load() || !path) return;
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(WidePathToNative(path).c_str(), bytes)) {
    Store(nullptr);
    return;
  }
  LoadData(bytes.data(), bytes.size());
}

void CASyncBitmap::SetState(int32_t value) {
  std::lock_guard<std::mutex> guard(lock_);
  CStateUtil::SetState(value);
}
void CASyncBitmap::AddState(int32_t bits) {
  std::lock_guard<std::mutex> guard(lock_);
  CStateUtil::AddState(bits);
}
void CASyncBitmap::RemoveState(int32_t bits) {
  std::lock_guard<std::mutex> guard(lock_);
  CStateUtil::RemoveState(bits);
}
bool CASyncBitmap::CheckState(int32_t bits) {
  std::lock_guard<std::mutex> guard(lock_);
  return CStateUtil::CheckState(bits);
}

}  // namespace SOUI
