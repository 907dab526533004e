#include "controls/SSkinAni.h"

#include "soui/SApp.h"

namespace SOUI {
namespace {

// The picture resized by num/den with a smooth filter (one reference); null
// when the size comes to nothing or no target can be made.
IBitmap* ResizedCopy(IBitmap* src, int num, int den) {
  if (!src || den <= 0) return nullptr;
  const LONG w = static_cast<LONG>(src->Width()) * num / den, h = static_cast<LONG>(src->Height()) * num / den;
  SApplication* app = SApplication::getSingletonPtr();
  IRenderFactory* rf = app ? app->GetRenderFactory() : nullptr;
  SAutoRefPtr<IRenderTarget> rt;
  if (!rf || w <= 0 || h <= 0 || !rf->CreateRenderTarget(&rt, w, h)) return nullptr;
  rt->DrawBitmapEx(RECT{0, 0, w, h}, src, RECT{0, 0, (LONG)src->Width(), (LONG)src->Height()},
                   MakeExpandMode(EM_STRETCH, 3));
  IBitmap* out = rt->GetCurrentBitmap();
  if (out) out->AddRef();
  return out;
}

}  // namespace

SIZE SSkinAni::GetSkinSize() const {
  if (frameCount_ == 0 || !frames_ || !frames_[0].bitmap) return SIZE{0, 0};
  return frames_[0].bitmap->Size();
}

int SSkinAni::GetCurrentFrameDelay() const {
  if (frameCount_ < 2 || currentFrame_ < 0 || currentFrame_ >= frameCount_) return -1;
  return frames_[currentFrame_].delay;
}

void SSkinAni::SelectFrame(int index) {
  if (frameCount_ > 1 && index >= 0 && index < frameCount_) currentFrame_ = index;
}

const SSkinAni::AniFrame* SSkinAni::GetFrame(int index) const {
  return frames_ && index >= 0 && index < frameCount_ ? &frames_[index] : nullptr;
}

void SSkinAni::ResetFrames(int count) {
  frames_.reset();
  frameCount_ = count > 0 ? count : 0;
  // A new table never leaves the current index beyond its end.
  currentFrame_ = 0;
  if (frameCount_) frames_ = std::make_unique<AniFrame[]>(frameCount_);
}

void SSkinAni::_DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) {
  if (frameCount_ == 0 || !frames_) return;
  if (state != -1 && frameCount_ > 1 && state >= 0 && state < frameCount_) currentFrame_ = state;
  IBitmap* bmp = frames_[currentFrame_].bitmap;
  if (!bmp) return;
  const SIZE sz = GetSkinSize();
  rt->DrawBitmapEx(rc, bmp, RECT{0, 0, sz.cx, sz.cy}, EM_STRETCH, alpha);
}

void SSkinAni::_Scale(ISkinObj* copy, int scale) {
  auto* ani = dynamic_cast<SSkinAni*>(copy);
  if (!ani) return;
  ani->ResetFrames(frameCount_);
  ani->currentFrame_ = currentFrame_;
  const int from = scale_ > 0 ? scale_ : 100;
  for (int i = 0; i < frameCount_; ++i) {
    ani->frames_[i].delay = frames_[i].delay;
    IBitmap* resized = ResizedCopy(frames_[i].bitmap, scale, from);
    // Too small to resize: the copy shares the frame as it is.
    if (resized)
      ani->frames_[i].bitmap.Attach(resized);
    else
      ani->frames_[i].bitmap = frames_[i].bitmap;
  }
}

}  // namespace SOUI
