/*
 * Implements the imgex control: its attributes, the download and refit tasks it queues on its
 * one-worker pool, and its painting. SetImageUrl records the shape and client rectangle on the
 * shared picture and queues a CLoadFile. OnSize queues a CRefitBitmap only when the kept copy no
 * longer fits. Either task posts WM_ASYNC_IMAGE to the host, which hands it to ProcessSwndMessage
 * to invalidate; OnPaint then draws the skin or base image with the picture over it.
 */
#include "controls/SImageWndEx.h"

#include <atomic>
#include <string>

#include "controls/LoadFile.h"
#include "soui/ISwndContainer.h"
#include "soui/SApp.h"
#include "soui/SAttrParse.h"
#include "win32/windowing.h"

namespace SOUI {
namespace {

// Requests of every image control are numbered in one sequence.
std::atomic<unsigned long long> g_requestCounter{0};

// Makes the picture's copy again for the control's size now, then tells the
// host as a download does.
class CRefitBitmap : public ITask {
 public:
  // Holds the picture by shared pointer and never touches the control, like CLoadFile.
  CRefitBitmap(HWND host, std::shared_ptr<CASyncBitmap> bitmap) : host_(host), bitmap_(std::move(bitmap)) {}
  int Run() override {
    bitmap_->Refit();
    if (host_ && IsWindow(host_)) PostMessageW(host_, WM_ASYNC_IMAGE, 0, 0);
    return 1;
  }
  void Stop() override {}

 private:
  HWND host_;
  std::shared_ptr<CASyncBitmap> bitmap_;
};

}  // namespace

SImageWndEx::SImageWndEx()
    : asyncBitmap_(std::make_shared<CASyncBitmap>()), pool_(std::make_unique<CTaskPool>(1)) {
  filter_ = 0;
}

SImageWndEx::~SImageWndEx() {
  // Stops a running download and waits for it; it may still post to the host.
  pool_.reset();
}

HRESULT SImageWndEx::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  const std::wstring v = value ? value : L"";
  if (EqualNoCase(name, L"keepSkinRatio")) {
    keepSkinRatio_ = ParseBool(value);
  } else if (EqualNoCase(name, L"filter")) {
    static const wchar_t* const kLevels[] = {L"none", L"low", L"medium", L"high"};
    // Level names compare case-sensitively, though the attribute name does not; an unknown level
    // leaves filter_ as it was and fails.
    hr = E_FAIL;
    for (int i = 0; i < 4; ++i)
      if (v == kLevels[i]) {
        filter_ = i;
        hr = S_OK;
      }
  } else if (EqualNoCase(name, L"shape")) {
    if (v == L"none") shape_ = ImageShape::None;
    else if (v == L"circle") shape_ = ImageShape::Circle;
    else hr = E_FAIL;
  } else if (EqualNoCase(name, L"skin")) {
    SApplication* app = SApplication::getSingletonPtr();
    // Without an application or a value, the skin is cleared.
    skin_ = app && value ? app->GetSkin(value, GetScale()) : nullptr;
  } else if (EqualNoCase(name, L"iconIndex")) {
    iconIndex_ = ParseInt(value);
    hr = S_FALSE;
  } else if (EqualNoCase(name, L"tile")) {
    tileMode_ = ParseInt(value);
    tile_ = tileMode_ == 2;  // how the image control itself paints a set picture
  } else if (EqualNoCase(name, L"keepAspect")) {
    keepAspect_ = ParseBool(value);
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, hr);
}

BOOL SImageWndEx::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_ASYNC_IMAGE) {
    Invalidate();
    result = 0;
    return TRUE;
  }
  return SImageWnd::ProcessSwndMessage(msg, wParam, lParam, result);
}

void SImageWndEx::SetImageUrl(const SStringW& url) {
  // An empty url deactivates the picture, which drops it at once. A task is still queued: it loads
  // nothing into the inactive picture but marks it delivered and posts to the host.
  asyncBitmap_->SetActive(!url.IsEmpty());
  // The shape and client rectangle in force now are what the download's decode uses.
  asyncBitmap_->SetRequest(shape_, GetClientRect());
  url_ = url;
  HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
  auto task = std::make_shared<CLoadFile>(url, host, asyncBitmap_);
  const std::wstring name = std::to_wstring(g_requestCounter++);
  pool_->AddTask(name, task);
}

void SImageWndEx::OnSize(UINT type, SIZE size) {
  SImageWnd::OnSize(type, size);
  // False when nothing is kept or the copy already fits; a resize then queues nothing.
  if (!asyncBitmap_->SetTarget(GetClientRect())) return;
  HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
  // Named apart from the requests, whose numbers stay consecutive.
  pool_->AddTask(L"refit " + std::to_wstring(refits_++), std::make_shared<CRefitBitmap>(host, asyncBitmap_));
}

// Only a skin larger than rc on either side is scaled to fit at its own aspect and centred. For
// example, rc 100 x 100 and a 200 x 100 skin give ratio 2 and 100 x 50 at top 25: {0, 25, 100,
// 75}. A skin that fits, or one of zero height, gives an empty rectangle at rc's centre.
RECT SImageWndEx::SkinRatioRect(const RECT& rc, SIZE skin) {
  const int W = rc.right - rc.left, H = rc.bottom - rc.top;
  int newW = 0, newH = 0;
  if (skin.cy > 0 && (skin.cx > W || skin.cy > H)) {
    const float ratio = static_cast<float>(skin.cx) / static_cast<float>(skin.cy);
    newW = W;
    newH = static_cast<int>(W / ratio);
    // A tall skin is limited by height instead: 100 x 400 in 100 x 100 gives 25 x 100 with left
    // 37.
    if (newH > H) {
      newH = H;
      newW = static_cast<int>(H * ratio);
    }
  }
  const int left = rc.left + (W - newW) / 2, top = rc.top + (H - newH) / 2;
  return RECT{left, top, left + newW, top + newH};
}

void SImageWndEx::OnPaint(IRenderTarget* rt) {
  if (keepSkinRatio_ && skin_ && rt) {
    // A skin no larger than the control gives an empty rectangle: nothing is drawn.
    const RECT rc = SkinRatioRect(GetClientRect(), skin_->GetSkinSize());
    if (rc.right > rc.left && rc.bottom > rc.top) skin_->Draw(rt, rc, iconIndex_);
  } else {
    SImageWnd::OnPaint(rt);
  }
  if (!rt) return;
  asyncBitmap_->Lock();
  SAutoRefPtr<IBitmap> picture = asyncBitmap_->GetBitmap();
  if (picture) {
    // A tileMode outside 0..2 leaves the picture undrawn.
    int mode = -1;
    if (tileMode_ == 0) mode = EM_STRETCH;
    else if (tileMode_ == 1) mode = EM_NULL;
    else if (tileMode_ == 2) mode = EM_TILE;
    if (mode >= 0) {
      const SIZE size = picture->Size();
      // The whole picture is mapped onto the window rectangle with the chosen expand mode and
      // filter level.
      rt->DrawBitmapEx(GetWindowRect(), picture, RECT{0, 0, size.cx, size.cy},
                       MakeExpandMode(static_cast<EXPAND_MODE>(mode), filter_), 255);
    }
  }
  asyncBitmap_->Unlock();
}

}  // namespace SOUI
