// IRenderTarget over cairo (shapes, pictures) and pango (text).
#pragma once

#include <vector>

#include "soui/IRender.h"

namespace SOUI {

// Reference counting comes from TObjRefImpl. The viewport origin, selected pen, font and text
// colour set through these methods stay on the object for the drawing calls that follow.
class SRenderTargetCairo : public TObjRefImpl<IRenderTarget> {
 public:
  // A memory target of that size.
  SRenderTargetCairo(int width, int height);
  // A target over another context (a reference to it is kept).
  SRenderTargetCairo(cairo_t* cr, SIZE size);
  ~SRenderTargetCairo() override;

  SIZE GetSize() const override { return size_; }
  cairo_t* GetCairo() const override { return cr_; }
  IBitmap* GetCurrentBitmap() const override { return bitmap_; }
  HRESULT Resize(SIZE size) override;

  // Only the stored origin changes here; Begin applies it when a drawing call starts.
  void SetViewportOrg(POINT pt) override { origin_ = pt; }
  POINT GetViewportOrg() const override { return origin_; }
  // The origin moves by the given offset each time, so two calls with (5, 0) shift drawing by 10
  // pixels.
  void OffsetViewportOrg(int dx, int dy) override {
    origin_.x += dx;
    origin_.y += dy;
  }

  void PushClipRect(const RECT& rc) override;
  void PopClip() override;
  RECT GetClipBox() const override;

  HDC GetDC(UINT flags) override;
  void ReleaseDC(HDC dc) override;

  IPen* SelectPen(IPen* pen) override;
  IFont* SelectFont(IFont* font) override;
  IPen* GetCurrentPen() const override { return pen_; }
  IFont* GetCurrentFont() const override { return font_; }
  COLORREF SetTextColor(COLORREF cr) override;
  COLORREF GetTextColor() const override { return textColor_; }

  void FillSolidRect(const RECT& rc, COLORREF cr) override;
  void FillRectangle(const RECT& rc, COLORREF cr) override;
  void DrawRectangle(const RECT& rc) override;
  void DrawRoundRect(const RECT& rc, POINT radius) override;
  void FillRoundRect(const RECT& rc, POINT radius, COLORREF cr) override;
  void DrawEllipse(const RECT& rc) override;
  void FillEllipse(const RECT& rc, COLORREF cr) override;
  void DrawLines(const POINT* pts, size_t count) override;

  void DrawText(LPCWSTR text, int len, RECT* rc, UINT format, BYTE alpha) override;
  SIZE MeasureText(LPCWSTR text, int len) override;

  void DrawBitmapEx(const RECT& rcDest, IBitmap* bmp, const RECT& rcSrc, UINT expandMode, BYTE alpha) override;
  void DrawBitmap9Patch(const RECT& rcDest, IBitmap* bmp, const RECT& rcSrc, const RECT& margin, UINT expandMode,
                        BYTE alpha) override;
  void DrawBitmap(int x, int y, IBitmap* bmp, BYTE alpha) override;

  HRESULT SaveToPng(const char* path) const override;

 private:
  void Begin();  // save + viewport translation
  void End();
  // alpha defaults to fully opaque (255).
  void SetColor(COLORREF cr, BYTE alpha = 255);
  void StrokeWithPen();
  void RoundRectPath(const RECT& rc, POINT radius, double inset);
  void ApplyPenWidthOffset(double& inset) const;

  // All drawing goes to this context; the context constructor keeps a reference to the one it is
  // given.
  cairo_t* cr_ = nullptr;
  IBitmap* bitmap_ = nullptr;  // memory targets
  SIZE size_{0, 0};
  // The device offset that Begin translates drawing by.
  POINT origin_{0, 0};
  int clipDepth_ = 0;
  IPen* pen_ = nullptr;
  IFont* font_ = nullptr;
  COLORREF textColor_ = 0xFF000000;
};

}  // namespace SOUI
