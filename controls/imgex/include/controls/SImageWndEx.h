// "imgex": the toolkit's image control that can also draw its skin at the
// skin's own aspect ("keepSkinRatio") and show a picture downloaded from a
// web address, decoded off the UI thread and optionally cropped to a circle
// ("shape"). Requests run one at a time on the control's own pool, in order;
// the last one to finish decides the picture, which is kept at the size the
// control has.
#pragma once

#include <memory>

#include "controls/ASyncBitmap.h"
#include "controls/AsyncImageMessage.h"
#include "foundation/TaskPool.h"
#include "soui/controls/SCommonControls.h"

namespace SOUI {

class SImageWndEx : public SImageWnd {
  SOUI_CLASS_NAME_EX(SImageWndEx, SImageWnd, L"imgex", Window)
 public:
  SImageWndEx();
  ~SImageWndEx() override;

  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Requests the picture at url; an empty url removes the picture at once.
  void SetImageUrl(const SStringW& url);

  bool GetKeepSkinRatio() const { return keepSkinRatio_; }
  int GetFilterLevel() const { return filter_; }
  int GetTileMode() const { return tileMode_; }
  bool GetKeepAspect() const { return keepAspect_; }
  ImageShape GetShape() const { return shape_; }
  const std::shared_ptr<CASyncBitmap>& GetAsyncBitmap() const { return asyncBitmap_; }
  CTaskPool& GetTaskPool() { return *pool_; }
  // Where keepSkinRatio draws a skin of that size in rc.
  static RECT SkinRatioRect(const RECT& rc, SIZE skin);

 protected:
  void OnPaint(IRenderTarget* rt) override;
  // The picture is kept at the control's size: laid out at another, its copy
  // is made again (on the pool, after any download before it).
  void OnSize(UINT type, SIZE size) override;

 private:
  bool keepSkinRatio_ = false;
  int tileMode_ = 0;
  ImageShape shape_ = ImageShape::None;
  SStringW url_;
  std::shared_ptr<CASyncBitmap> asyncBitmap_;
  unsigned long long refits_ = 0;  // names the control's refit tasks
  std::unique_ptr<CTaskPool> pool_;  // destroyed first: waits for its worker
};

}  // namespace SOUI
