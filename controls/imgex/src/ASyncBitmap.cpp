#include "controls/ASyncBitmap.h"

#include "controls/GdiplusHelper.h"
#include "soui/SApp.h"

namespace SOUI {
namespace {

// The picture cropped to the ellipse inscribed in it; null when it cannot be made.
IBitmap* CropToCircle(IBitmap* picture) {
  Gdiplus::Bitmap* straight = BitmapFromSouiBitmap(picture);
  Gdiplus::Bitmap* circle = MakeCircleBitmap(straight);
  IBitmap* result = SouiBitmapFromBitmap(circle);
  delete circle;
  delete straight;
  return result;
}

}  // namespace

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

SAutoRefPtr<IBitmap> CASyncBitmap::GetBitmap() const { return active_.load() ? bitmap_ : SAutoRefPtr<IBitmap>(); }

void CASyncBitmap::Store(IBitmap* decoded) {
  if (decoded && GetShape() == ImageShape::Circle) {
    IBitmap* circle = CropToCircle(decoded);
    decoded->Release();
    decoded = circle;
  }
  std::lock_guard<std::mutex> guard(lock_);
  bitmap_ = decoded;
  if (decoded) decoded->Release();  // the smart pointer keeps its own reference
}

void CASyncBitmap::LoadData(const void* bytes, size_t size) {
  if (!active_.load() || !bytes || size == 0) return;
  Store(SouiBitmapFromBytes(bytes, size));
}

void CASyncBitmap::LoadFile(LPCWSTR path) {
  if (!active_.load()) return;
  SApplication* app = SApplication::getSingletonPtr();
  IRenderFactory* factory = app ? app->GetRenderFactory() : nullptr;
  IBitmap* picture = nullptr;
  if (factory && factory->CreateBitmap(&picture) && FAILED(picture->LoadFromFile(path))) {
    picture->Release();
    picture = nullptr;
  }
  Store(picture);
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
