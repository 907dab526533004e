// A skin made of frames, each a picture with a display delay. Drawing with
// a valid state makes that frame current; other states draw the current one.
#pragma once

#include <cstddef>
#include <memory>

#include "soui/SSkinObjBase.h"

namespace SOUI {

class SSkinAni : public SSkinObjBase {
  SOUI_CLASS_NAME_EX(SSkinAni, SSkinObjBase, L"skinani", Skin)
 public:
  struct AniFrame {
    SAutoRefPtr<IBitmap> bitmap;  // empty until the frame is loaded
    int delay = 0;                // hundredths of a second; 0 when the picture stores none
  };

  // The first frame's size; 0 x 0 without frames.
  SIZE GetSkinSize() const override;
  int GetStates() const override { return frameCount_; }

  // Both return the number of frames loaded; the plain skin loads nothing.
  virtual int LoadFile(LPCWSTR path) { return 0; }
  virtual int LoadMemory(const void* bytes, size_t length) { return 0; }

  // The current frame's delay, or -1 with fewer than 2 frames.
  int GetCurrentFrameDelay() const;
  void SelectFrame(int index);
  int GetCurrentFrame() const { return currentFrame_; }
  // Null outside 0 .. frame count - 1.
  const AniFrame* GetFrame(int index) const;

 protected:
  void _DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) override;
  // The copy gets the frames resized to its scale, with their delays.
  void _Scale(ISkinObj* copy, int scale) override;
  // Replaces the table with `count` empty frames; the first becomes current.
  void ResetFrames(int count);

  int frameCount_ = 0;
  int currentFrame_ = 0;
  std::unique_ptr<AniFrame[]> frames_;
};

}  // namespace SOUI
