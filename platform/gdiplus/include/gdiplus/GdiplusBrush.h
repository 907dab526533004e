// Brushes: a texture brush paints a picture, clamped or repeated at its
// edges, through a scale transform.
#pragma once

#include "gdiplus/GdiplusImage.h"

namespace Gdiplus {

enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4 };
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

class Brush {
 public:
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  virtual ~Brush() = default;
  Status GetLastStatus();

 protected:
  Brush() = default;
  Status SetStatus(Status status) {
    if (status != Ok) lastStatus_ = status;
    return status;
  }
  Status lastStatus_ = Ok;
};

class TextureBrush : public Brush {
 public:
  // The rectangle of the image's active frame that the brush repeats.
  TextureBrush(Image* image, WrapMode wrapMode, INT x, INT y, INT width, INT height);
  TextureBrush(Image* image, WrapMode wrapMode = WrapModeTile);

  // Only scaling transforms exist here; both orders give the same result.
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  WrapMode GetWrapMode() const { return wrap_; }

  // The straight-alpha BGRA colour the brush gives device pixel (x, y) a
  // pixel centre at (x + 0.5, y + 0.5); transparent outside a clamped texture.
  void SampleAt(INT x, INT y, uint8_t out[4]) const;
  bool IsValid() const { return width_ > 0 && height_ > 0; }

 private:
  void Take(Image* image, INT x, INT y, INT width, INT height);

  WrapMode wrap_;
  INT width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;  // PixelFormat32bppARGB rows
  REAL sx_ = 1.0f, sy_ = 1.0f;
};

}  // namespace Gdiplus
