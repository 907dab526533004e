// A window that plays an animated skin: one frame after another on the
// host's timeline while it is shown, each for its frame time.
#pragma once

#include "controls/SSkinAni.h"
#include "soui/SWnd.h"

namespace SOUI {

class SGifPlayer : public SWindow, public ITimelineHandler {
  SOUI_CLASS_NAME_EX(SGifPlayer, SWindow, L"gifplayer", Window)
 public:
  ~SGifPlayer() override;

  // "skin": an animated skin of the skin pool at the player's scale.
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  // The skin's size; the room offered is not used.
  SIZE GetDesiredSize(int widthHint, int heightHint) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // One timeline step, counted as 10 ms.
  void OnNextFrame() override;

  // True when the file's animation was taken (the player then owns its skin).
  bool OpenGifFile(LPCWSTR path) { return OpenAnimationFile(path, AniKind::Gif); }
  bool OpenApngFile(LPCWSTR path) { return OpenAnimationFile(path, AniKind::Apng); }

  SSkinAni* GetSkin() const { return skin_; }
  int GetFrame() const { return frame_; }
  int GetRemaining() const { return remaining_; }

 protected:
  enum class AniKind { Gif, Apng };
  bool OpenAnimationFile(LPCWSTR path, AniKind kind);
  // Milliseconds for the frame the skin drew last: 10 x its delay, 90 for a delay of 0.
  int FrameTime() const;
  void TakeSkin(SSkinAni* skin, bool owned);
  // Steps come from the timeline of the host the player is in, and only
  // while it is in it.
  void StartTimeline();
  void StopTimeline();
  void OnContainerChanged(ISwndContainer* oldContainer, ISwndContainer* newContainer) override;

  SSkinAni* skin_ = nullptr;
  bool ownsSkin_ = false;
  int frame_ = 0;
  int remaining_ = 0;
};

}  // namespace SOUI
