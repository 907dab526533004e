// The picture of an image window between its download worker and the UI
// thread. The worker decodes and stores; the UI thread paints under the
// lock, so a store waits for a paint. State bit 1: a download has ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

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
  // The picture when active, else empty. The caller holds the lock.
  SAutoRefPtr<IBitmap> GetBitmap() const;

  // Decodes picture bytes and stores the result: scaled to the request's
  // rectangle when larger, then cropped to a circle for that shape. Bytes
  // that do not decode, and a picture whose header states more than
  // kMaxPixels, leave no picture. Nothing happens when inactive or without bytes.
  void LoadData(const void* bytes, size_t size);
  // The same with the bytes of a file.
  void LoadFile(LPCWSTR path);

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

  // The state word is shared by the worker and the UI thread.
  void SetState(int32_t value) override;
  void AddState(int32_t bits) override;
  void RemoveState(int32_t bits) override;
  bool CheckState(int32_t bits) override;

 private:
  RECT GetTarget();
  // The render bitmap to keep for these bytes; null when there is none.
  IBitmap* Decode(const void* bytes, size_t size);
  void Store(IBitmap* decoded);

  std::mutex lock_;
  std::atomic<bool> active_{true};
  RECT target_{0, 0, 0, 0};
  SAutoRefPtr<IBitmap> bitmap_;
  ImageShape shape_ = ImageShape::None;
};

}  // namespace SOUI
