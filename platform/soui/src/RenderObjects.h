// Fonts (pango descriptions) and pens of the cairo render factory.
#pragma once

#include <pango/pango.h>

#include "soui/IRender.h"

namespace SOUI {

class SFontPango : public TObjRefImpl<IFont> {
 public:
  explicit SFontPango(const FontDesc& desc);
  ~SFontPango() override;
  const FontDesc& GetDesc() const override { return desc_; }
  // The description is owned by the font and freed with it, so it is valid only while the font
  // lives.
  void* GetPangoDesc() const override { return pango_; }

 private:
  FontDesc desc_;
  PangoFontDescription* pango_;
};

class SPenCairo : public TObjRefImpl<IPen> {
 public:
  // Widths below 1 become 1, so strokes and the half-width insets derived from them are never
  // zero.
  SPenCairo(int style, COLORREF color, int width) : style_(style), color_(color), width_(width < 1 ? 1 : width) {}
  COLORREF GetColor() const override { return color_; }
  int GetWidth() const override { return width_; }
  int GetStyle() const override { return style_; }

 private:
  int style_;
  COLORREF color_;
  int width_;
};

}  // namespace SOUI
