// Drawing onto a bitmap: pictures are blended over what is there, in
// premultiplied colour, clipped to the target.
#pragma once

#include "gdiplus/GdiplusImage.h"

namespace Gdiplus {

class Graphics {
 public:
  explicit Graphics(Image* image);
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  static Graphics* FromImage(Image* image) { return new Graphics(image); }

  Status GetLastStatus();
  // The active frame of `image` at its size, top-left at (x, y).
  Status DrawImage(Image* image, INT x, INT y);

 private:
  Status SetStatus(Status status) {
    if (status != Ok) lastStatus_ = status;
    return status;
  }
  Image* target_;
  Status lastStatus_ = Ok;
};

}  // namespace Gdiplus
