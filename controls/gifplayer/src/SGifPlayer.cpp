#include "controls/SGifPlayer.h"

#include "soui/SApp.h"
#include "soui/SAttrParse.h"

namespace SOUI {

SGifPlayer::~SGifPlayer() {
  StopTimeline();
  TakeSkin(nullptr, false);
}

void SGifPlayer::TakeSkin(SSkinAni* skin, bool owned) {
  if (skin_ && ownsSkin_ && skin_ != skin) skin_->Release();
  skin_ = skin;
  ownsSkin_ = owned;
}

void SGifPlayer::StartTimeline() {
  if (ISwndContainer* c = GetContainer()) c->RegisterTimelineHandler(this);
}

void SGifPlayer::StopTimeline() {
  if (ISwndContainer* c = GetContainer()) c->UnregisterTimelineHandler(this);
}

void SGifPlayer::OnContainerChanged(ISwndContainer* oldContainer, ISwndContainer* newContainer) {
  // A player taken out of its tree, or whose host goes, leaves that host's
  // timeline now: nothing of the host is left to reach later. It plays again
  // when it is next shown.
  if (oldContainer) oldContainer->UnregisterTimelineHandler(this);
  SWindow::OnContainerChanged(oldContainer, newContainer);
}

int SGifPlayer::FrameTime() const {
  const int delay = skin_ ? skin_->GetCurrentFrameDelay() : -1;
  return delay == 0 ? 90 : delay * 10;
}

HRESULT SGifPlayer::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (!EqualNoCase(name, L"skin")) return SWindow::SetAttribute(name, value, loading);
  SApplication* app = SApplication::getSingletonPtr();
  ISkinObj* skin = app ? app->GetSkin(value, GetScale()) : nullptr;
  auto* ani = skin && skin->IsClass(SSkinAni::GetClassName()) ? dynamic_cast<SSkinAni*>(skin) : nullptr;
  HRESULT hr;
  if (!skin) {
    hr = E_FAIL;
  } else if (!ani) {
    hr = S_FALSE;
  } else {
    TakeSkin(ani, false);
    if (loading) {
      hr = S_OK;
    } else {
      frame_ = 0;
      remaining_ = FrameTime();
      // A shown player plays an animation at once; a still picture has
      // nothing to step through.
      if (skin_->GetStates() > 1 && IsVisible(TRUE))
        StartTimeline();
      else if (skin_->GetStates() < 2)
        StopTimeline();
      hr = S_FALSE;
    }
  }
  return AfterAttribute(name, value, loading, hr);
}

SIZE SGifPlayer::GetDesiredSize(int, int) { return skin_ ? skin_->GetSkinSize() : SIZE{0, 0}; }

BOOL SGifPlayer::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_PAINT:
      SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
      if (skin_) skin_->Draw(reinterpret_cast<IRenderTarget*>(wParam), GetWindowRect(), frame_);
      break;
    case WM_SHOWWINDOW:
      SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
      if (wParam) {
        if (skin_ && skin_->GetStates() > 1) {
          StartTimeline();
          remaining_ = FrameTime();
        }
      } else {
        StopTimeline();
      }
      break;
    case WM_DESTROY:
      StopTimeline();
      SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
      break;
    default:
      return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
  }
  result = 0;
  return TRUE;
}

void SGifPlayer::OnNextFrame() {
  remaining_ -= 10;
  if (remaining_ > 0) return;
  if (!skin_ || skin_->GetStates() == 0) return;
  frame_ = (frame_ + 1) % skin_->GetStates();
  Invalidate();
  // The repaint comes later: this is still the time of the frame shown before.
  remaining_ = FrameTime();
}

bool SGifPlayer::OpenAnimationFile(LPCWSTR path, AniKind kind) {
  SApplication* app = SApplication::getSingletonPtr();
  ISkinObj* obj = app ? app->CreateSkinByName(kind == AniKind::Gif ? L"gif" : L"apng") : nullptr;
  auto* skin = dynamic_cast<SSkinAni*>(obj);
  if (!skin || skin->LoadFile(path) == 0) {
    if (obj) obj->Release();
    return false;
  }
  TakeSkin(skin, true);
  const SLayoutParam& lp = GetLayoutParam();
  if (lp.width == SIZE_WRAP_CONTENT || lp.height == SIZE_WRAP_CONTENT) RequestRelayout();
  if (IsVisible(TRUE)) {
    // Only an animation takes timeline steps; a still picture is drawn once.
    if (skin_->GetStates() > 1)
      StartTimeline();
    else
      StopTimeline();
  }
  return true;
}

}  // namespace SOUI
