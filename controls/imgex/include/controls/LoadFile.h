// One picture download of an image window, run by the control's task pool.
// It reports only to the host window (WM_ASYNC_IMAGE, posted while that
// window exists) and to the shared picture, never to the control, so a
// control destroyed meanwhile is never touched.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "controls/ASyncBitmap.h"
#include "foundation/Task.h"
#include "soui/SString.h"
#include "wininet/wininet.h"

namespace SOUI {

class CLoadFile : public ITask {
 public:
  // Larger answers are not pictures this control shows.
  static constexpr size_t kMaxBytes = 8u << 20;

  CLoadFile(const SStringW& url, HWND host, std::shared_ptr<CASyncBitmap> bitmap)
      : host_(host), url_(url), bitmap_(std::move(bitmap)) {}

  // Downloads, hands a complete 2xx answer to the picture, marks it
  // delivered and posts WM_ASYNC_IMAGE. A failed, cancelled, non-2xx or
  // oversized download leaves the picture as it was.
  int Run() override;
  // From any thread: ends the transfer itself, also while it waits for a
  // server that says nothing, so that Run returns at once.
  void Stop() override;

 private:
  // The session the transfer runs in, while it runs; a cancel reaches it.
  void SetSession(HINTERNET session);

  HWND host_;
  SStringW url_;
  std::atomic<bool> cancel_{false};
  std::mutex sessionLock_;
  HINTERNET session_ = nullptr;
  std::shared_ptr<CASyncBitmap> bitmap_;
};

}  // namespace SOUI
