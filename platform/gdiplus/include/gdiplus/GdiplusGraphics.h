// Drawing onto a bitmap: pictures are blended over what is there, in
// premultiplied colour, clipped to the target.
#pragma once

#include "gdiplus/GdiplusBrush.h"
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
  // The active frame of `image` scaled to width x height, top-left at (x, y),
  // filtered (a picture shrunk much averages what each pixel covers).
  // Negative sizes (mirroring) are refused.
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);

  // Antialiasing (SmoothingModeAntiAlias, SmoothingModeHighQuality) gives
  // filled shapes partly covered edge pixels; the other modes do not.
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  // The ellipse inscribed in the rectangle, painted with the brush over
  // what is there.
  Status FillEllipse(Brush* brush, INT x, INT y, INT width, INT height);
  Status FillEllipse(Brush* brush, REAL x, REAL y, REAL width, REAL height);

 private:
  Status SetStatus(Status status) {
    if (status != Ok) lastStatus_ = status;
    return status;
  }
  Image* target_;
  SmoothingMode smoothing_ = SmoothingModeNone;
  Status lastStatus_ = Ok;
};

}  // namespace Gdiplus
