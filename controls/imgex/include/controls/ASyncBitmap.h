// The picture of an image window between its download worker and the UI
// thread. The worker decodes and stores; the UI thread paints under the
// lock, so a store waits for a paint. State bit 1: a download has ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "foundation/StateUtil.h"
#include "soui/IBitmap.h"
#include "soui/IObjRef.h"

namespace SOUI {

enum class ImageShape { None, Circle };

class CASyncBitmap : public CStateUtil {
 public:
  enum : int32_t { kDelivered = 1 };

  // Inactive, the picture is dropped; an inactive bitmap stores nothing.
  void SetActive(bool active);
  void SetRequest(ImageShape shape, const RECT& target);
  ImageShape GetShape();
  // The picture when active, else empty. The caller holds the lock.
  SAutoRefPtr<IBitmap> GetBitmap() const;

  // Decodes picture bytes (cropped to a circle for that shape) and stores
  // the result; bytes that do not decode leave no picture. Nothing happens
  // when inactive or without bytes.
  void LoadData(const void* bytes, size_t size);
  void LoadFile(LPCWSTR path);

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

  // The state word is shared by the worker and the UI thread.
  void SetState(int32_t value) override;
  void AddState(int32_t bits) override;
  void RemoveState(int32_t bits) override;
  bool CheckState(int32_t bits) override;

 private:
  void Store(IBitmap* decoded);

  std::mutex lock_;
  std::atomic<bool> active_{true};
  RECT target_{0, 0, 0, 0};
  SAutoRefPtr<IBitmap> bitmap_;
  ImageShape shape_ = ImageShape::None;
};

}  // namespace SOUI
