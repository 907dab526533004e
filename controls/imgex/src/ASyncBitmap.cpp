/*
 * Keeps one downloaded picture as its encoded bytes and as a render copy sized for the control.
 * The UI thread and the pool's tasks share it under one mutex. LoadData checks the header and
 * hands the bytes to Fit, which decodes and scales outside the lock and stores the copy inside it.
 * Refit runs Fit again from the kept bytes when SetTarget reports that the copy no longer matches
 * the rectangle. While inactive, GetBitmap returns nothing, and a deactivation drops both the copy
 * and the bytes.
 */
#include "controls/ASyncBitmap.h"

#include <memory>
#include <vector>

#include "controls/GdiplusHelper.h"
#include "win32/files.h"

namespace SOUI {

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool SameSize(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

// The render bitmap for a picture's bytes at `copy` (0 x 0: none). False when
// the bytes do not decode.
bool Render(const std::vector<uint8_t>& bytes, SIZE copy, ImageShape shape, IBitmap** out) {
  *out = nullptr;
  // With no area there is no copy, yet this counts as decoded: Fit keeps the bytes, so a later
  // SetTarget with a real rectangle can ask for a refit.
  if (copy.cx <= 0 || copy.cy <= 0) return true;
  std::unique_ptr<Gdiplus::Bitmap> picture(BitmapFromBytes(bytes.data(), bytes.size()));
  if (!picture) return false;
  if (picture->GetWidth() != static_cast<UINT>(copy.cx) || picture->GetHeight() != static_cast<UINT>(copy.cy)) {
    picture.reset(ScaleBitmap(picture.get(), copy.cx, copy.cy));
    if (!picture) return true;
  }
  if (shape == ImageShape::Circle) {
    picture.reset(MakeCircleBitmap(picture.get()));
    if (!picture) return true;
  }
  *out = SouiBitmapFromBitmap(picture.get());
  return true;
}

}  // namespace

void CASyncBitmap::SetActive(bool active) {
  // Set before the lock is taken, so GetBitmap, which checks only active_, shows nothing at once;
  // the copy and the bytes are dropped only on deactivation.
  active_ = active;
  std::lock_guard<std::mutex> guard(lock_);
  if (!active_.load()) {
    bitmap_ = nullptr;
    source_.reset();
  }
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

bool CASyncBitmap::SetTarget(const RECT& target) {
  std::lock_guard<std::mutex> guard(lock_);
  target_ = target;
  // True only when a refit would change the copy. For example, a 200 x 50 picture kept at 100 x 80
  // and a new 120 x 90 target give a 120 x 90 copy, so the result is true.
  return active_.load() && source_ && !SameSize(KeptSizeLocked(), CopySize(sourceSize_, target_));
}

SAutoRefPtr<IBitmap> CASyncBitmap::GetBitmap() const { return active_.load() ? bitmap_ : SAutoRefPtr<IBitmap>(); }

// The copy takes the target's full size whenever either side is too large, without keeping the
// aspect: a 200 x 50 picture in a 100 x 80 target gives 100 x 80, while 60 x 40 stays 60 x 40.
SIZE CASyncBitmap::CopySize(SIZE size, const RECT& target) {
  const LONG w = target.right - target.left, h = target.bottom - target.top;
  if (w <= 0 || h <= 0) return SIZE{0, 0};
  // Only a larger picture is made smaller; a smaller one keeps its size.
  return size.cx > w || size.cy > h ? SIZE{w, h} : size;
}

SIZE CASyncBitmap::KeptSizeLocked() const { return bitmap_ ? bitmap_->Size() : SIZE{0, 0}; }

void CASyncBitmap::Store(IBitmap* decoded) {
  std::lock_guard<std::mutex> guard(lock_);
  bitmap_ = decoded;
  if (decoded) decoded->Release();  // the smart pointer keeps its own reference
  source_.reset();
}

// replace is true for new bytes, which are stored whatever is kept. A refit (false) gives up when
// other bytes were stored meanwhile or the copy already fits. Because the decode runs unlocked,
// the target and shape are read before it and compared after it; if either changed, the loop makes
// the copy once more, as a refit.
void CASyncBitmap::Fit(const Bytes& source, SIZE size, bool replace) {
  for (;;) {
    RECT target;
    ImageShape shape;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!replace && (source_ != source || SameSize(KeptSizeLocked(), CopySize(size, target_)))) return;
      target = target_;
      shape = shape_;
    }
    IBitmap* copy = nullptr;
    const bool decodes = Render(*source, CopySize(size, target), shape, &copy);
    std::lock_guard<std::mutex> guard(lock_);
    if (!replace && source_ != source) {
      if (copy) copy->Release();
      return;
    }
    bitmap_ = copy;
    if (copy) copy->Release();  // the smart pointer keeps its own reference
    source_ = decodes ? source : nullptr;
    sourceSize_ = size;
    if (!decodes || (SameRect(target, target_) && shape == shape_)) return;
    // Laid out again meanwhile: made again for the rectangle it has now.
    replace = false;
  }
}

void CASyncBitmap::LoadData(const void* bytes, size_t size) {
  if (!active_.load() || !bytes || size == 0) return;
  // The size comes from the header: a picture of too many pixels is never
  // decoded, like bytes that are no picture.
  Gdiplus::PictureHeader header;
  // A header that does not read, or too many pixels, clears the picture and its bytes.
  if (Gdiplus::ReadPictureHeader(bytes, size, &header) != Gdiplus::Ok || header.pixels > kMaxPixels) {
    Store(nullptr);
    return;
  }
  const auto* first = static_cast<const uint8_t*>(bytes);
  Fit(std::make_shared<const std::vector<uint8_t>>(first, first + size),
      SIZE{static_cast<LONG>(header.width), static_cast<LONG>(header.height)}, true);
}

void CASyncBitmap::Refit() {
  Bytes source;
  SIZE size;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!active_.load() || !source_) return;
    source = source_;
    size = sourceSize_;
  }
  Fit(source, size, false);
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

// The state bits share the mutex because the download task adds kDelivered from the pool's thread.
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
