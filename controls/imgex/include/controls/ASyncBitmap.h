// The picture of an image window between its download worker and the UI
// thread. The worker decodes and stores; the UI thread paints under the
// lock, so a store waits for a paint. State bit 1: a download has ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/StateUtil.h"
#include "soui/IBitmap.h"
#include "soui/IObjRef.h"

namespace SOUI {

enum class ImageShape { None, Circle };

class CASyncBitmap : public CStateUtil {
 public:
  enum : int32_t { kDelivered = 1 };
  // Pictures of more pixels (every frame counted) are refused before
  // decoding: a few kilobytes can state a picture of gigabytes.
  static constexpr uint64_t kMaxPixels = 4096ull * 4096ull;

  // Inactive, the picture is dropped; an inactive bitmap stores nothing.
  void SetActive(bool active);
  void SetRequest(ImageShape shape, const RECT& target);
  ImageShape GetShape();
  // The control's rectangle now (it was laid out again). True when the copy
  // kept is not the one for that size: Refit then makes it.
  bool SetTarget(const RECT& target);
  // The picture when active, else empty. The caller holds the lock.
  SAutoRefPtr<IBitmap> GetBitmap() const;

  // Decodes picture bytes and stores the copy the control shows: scaled to
  // the target rectangle when larger, then cropped to a circle for that
  // shape; no copy while the rectangle is empty. Only that copy and the
  // bytes are kept, so the copy can be made again for another size. Bytes
  // that do not decode, and a picture whose header states more than
  // kMaxPixels, leave no picture. Nothing happens when inactive or without bytes.
  void LoadData(const void* bytes, size_t size);
  // The same with the bytes of a file.
  void LoadFile(LPCWSTR path);
  // Makes the copy again from the bytes kept, for the target rectangle now.
  void Refit();

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

  // The state word is shared by the worker and the UI thread.
  void SetState(int32_t value) override;
  void AddState(int32_t bits) override;
  void RemoveState(int32_t bits) override;
  bool CheckState(int32_t bits) override;

 private:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
  void Store(IBitmap* decoded);
  // Stores the copy of the picture in `source` (of `size`) for the target
  // rectangle, made again while the rectangle changes under it. `replace`:
  // a new picture; otherwise only while `source` is still the one kept, and
  // nothing is done when its copy is already the right one.
  void Fit(const Bytes& source, SIZE size, bool replace);
  // The size of the copy of a picture of `size` in the target rectangle.
  static SIZE CopySize(SIZE size, const RECT& target);
  // With the lock held: the size of the copy kept (0 x 0 without one).
  SIZE KeptSizeLocked() const;

  std::mutex lock_;
  std::atomic<bool> active_{true};
  RECT target_{0, 0, 0, 0};
  SAutoRefPtr<IBitmap> bitmap_;
  ImageShape shape_ = ImageShape::None;
  Bytes source_;  // the bytes of the picture kept
  SIZE sourceSize_{0, 0};
};

}  // namespace SOUI
