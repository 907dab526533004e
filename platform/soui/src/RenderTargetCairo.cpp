/*
 * Implements the render target over cairo, drawing either into its own SBitmapCairo or into a
 * cairo context supplied from outside. Each drawing call wraps its work in Begin and End, which
 * save the context, move to origin_ and restore it afterwards, so colours, operators, dashes and
 * clips set during one call never leak into the next. Clips pushed with PushClipRect are saved
 * states of their own, counted by clipDepth_ and undone by PopClip. Text goes through pango
 * layouts built from the selected font, and bitmaps through cairo surface patterns.
 */
#include "RenderTargetCairo.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cwchar>

#include "BitmapCairo.h"
#include "RenderObjects.h"
#include "WideText.h"
#include "soui/SAttrParse.h"
#include "soui/soui_testing.h"
#include "win32/gdi.h"

namespace SOUI {
namespace {

// Shared by every render target and read at each text draw; it is set only through
// SetRenderTextHidden.
std::atomic<bool> g_textHidden{false};

int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }

// The high 16 bits of an expand mode choose the filter: 0 gives the fast filter, 3 the best, and
// any other value the good one.
cairo_filter_t FilterOf(UINT expandMode) {
  switch (expandMode >> 16) {
    case 0: return CAIRO_FILTER_FAST;
    case 3: return CAIRO_FILTER_BEST;
    default: return CAIRO_FILTER_GOOD;
  }
}

// The bitmap's pixels as a cairo surface (a new reference).
cairo_surface_t* SurfaceOf(IBitmap* bmp) {
  // A bitmap of this module shares its own surface. Any other bitmap is wrapped around its pixel
  // bits without a copy, so those bits must stay put until the caller destroys the returned
  // surface.
  if (auto* own = dynamic_cast<SBitmapCairo*>(bmp)) {
    cairo_surface_t* s = own->GetSurface();
    return s ? cairo_surface_reference(s) : nullptr;
  }
  // A bitmap with no pixels or no extent gives null, and drawing from it is skipped.
  if (!bmp->GetPixelBits() || !bmp->Width() || !bmp->Height()) return nullptr;
  return cairo_image_surface_create_for_data(static_cast<unsigned char*>(const_cast<void*>(bmp->GetPixelBits())),
                                             CAIRO_FORMAT_ARGB32, bmp->Width(), bmp->Height(), bmp->Stride());
}

}  // namespace

// An offscreen target: it owns a new bitmap, and Resize fills it and builds a context over its
// surface.
SRenderTargetCairo::SRenderTargetCairo(int width, int height) {
  bitmap_ = CreateBitmapObject();
  Resize(SIZE{width, height});
}

// Draws into a context from outside. It takes a reference to cr and has no bitmap, so Resize
// returns E_NOTIMPL and SaveToPng fails.
SRenderTargetCairo::SRenderTargetCairo(cairo_t* cr, SIZE size) : cr_(cairo_reference(cr)), size_(size) {}

SRenderTargetCairo::~SRenderTargetCairo() {
  if (pen_) pen_->Release();
  if (font_) font_->Release();
  if (cr_) cairo_destroy(cr_);
  if (bitmap_) bitmap_->Release();
}

HRESULT SRenderTargetCairo::Resize(SIZE size) {
  if (!bitmap_) return E_NOTIMPL;
  // Negative sizes become 0 for the surface, and a failed Init keeps the old surface and context.
  if (FAILED(bitmap_->Init(std::max<LONG>(size.cx, 0), std::max<LONG>(size.cy, 0), nullptr))) return E_OUTOFMEMORY;
  if (cr_) cairo_destroy(cr_);
  // The context is rebuilt because it is bound to the surface that Init just replaced. The new
  // context has no saved states, so clipDepth_ returns to 0.
  cr_ = cairo_create(static_cast<SBitmapCairo*>(bitmap_)->GetSurface());
  size_ = size;
  clipDepth_ = 0;
  return S_OK;
}

// Every drawing call brackets its work with Begin and End, so coordinates are relative to origin_
// and any source, operator, dash or clip set in between is undone by End.
void SRenderTargetCairo::Begin() {
  cairo_save(cr_);
  cairo_translate(cr_, origin_.x, origin_.y);
}

void SRenderTargetCairo::End() { cairo_restore(cr_); }

// The colour's alpha byte and the alpha argument multiply: 0x80 in the colour with alpha 128 gives
// about 0.25 opacity.
void SRenderTargetCairo::SetColor(COLORREF cr, BYTE alpha) {
  cairo_set_source_rgba(cr_, GetRValue(cr) / 255.0, GetGValue(cr) / 255.0, GetBValue(cr) / 255.0,
                        GetAValue(cr) / 255.0 * alpha / 255.0);
}

// This runs outside Begin, so origin_ is added by hand. The clip stays in force for all later
// drawing until PopClip restores the state saved here.
void SRenderTargetCairo::PushClipRect(const RECT& rc) {
  cairo_save(cr_);
  cairo_rectangle(cr_, rc.left + origin_.x, rc.top + origin_.y, W(rc), H(rc));
  cairo_clip(cr_);
  ++clipDepth_;
}

void SRenderTargetCairo::PopClip() {
  // Pops beyond the pushes are ignored, so the context is never restored past the states that
  // PushClipRect saved.
  if (clipDepth_ == 0) return;
  cairo_restore(cr_);
  --clipDepth_;
}

RECT SRenderTargetCairo::GetClipBox() const {
  double x1, y1, x2, y2;
  // The clip extents are in device space, so origin_ is subtracted to return the box in the
  // caller's coordinates; fractions are truncated.
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return RECT{static_cast<LONG>(x1) - origin_.x, static_cast<LONG>(y1) - origin_.y, static_cast<LONG>(x2) - origin_.x,
              static_cast<LONG>(y2) - origin_.y};
}

// The target takes a reference to the new pen. The reference it held on the old pen passes to the
// caller with the returned pointer, which may be null.
IPen* SRenderTargetCairo::SelectPen(IPen* pen) {
  IPen* old = pen_;
  if (pen) pen->AddRef();
  pen_ = pen;
  return old;
}

// Follows the same reference rule as SelectPen.
IFont* SRenderTargetCairo::SelectFont(IFont* font) {
  IFont* old = font_;
  if (font) font->AddRef();
  font_ = font;
  return old;
}

COLORREF SRenderTargetCairo::SetTextColor(COLORREF cr) {
  COLORREF old = textColor_;
  textColor_ = cr;
  return old;
}

void SRenderTargetCairo::FillSolidRect(const RECT& rc, COLORREF cr) {
  Begin();
  // The SOURCE operator replaces the pixels, alpha included, instead of blending over them as
  // FillRectangle does.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  SetColor(cr);
  cairo_rectangle(cr_, rc.left, rc.top, W(rc), H(rc));
  cairo_fill(cr_);
  End();
}

void SRenderTargetCairo::FillRectangle(const RECT& rc, COLORREF cr) {
  Begin();
  SetColor(cr);
  cairo_rectangle(cr_, rc.left, rc.top, W(rc), H(rc));
  cairo_fill(cr_);
  End();
}

// Without a pen it strokes 1 pixel wide in opaque black. Dashes scale with the width, so a 2-pixel
// PS_DASH pen draws 6 on and 2 off; other styles stay solid. The dash setting is dropped by the
// caller's End.
void SRenderTargetCairo::StrokeWithPen() {
  const int width = pen_ ? pen_->GetWidth() : 1;
  SetColor(pen_ ? pen_->GetColor() : 0xFF000000);
  cairo_set_line_width(cr_, width);
  const int style = pen_ ? pen_->GetStyle() : PS_SOLID;
  if (style == PS_DASH) {
    const double dash[] = {3.0 * width, 1.0 * width};
    cairo_set_dash(cr_, dash, 2, 0);
  } else if (style == PS_DOT) {
    const double dash[] = {1.0 * width, 1.0 * width};
    cairo_set_dash(cr_, dash, 2, 0);
  }
  cairo_stroke(cr_);
}

// Half the pen width, so a stroke centred on the path stays inside the rectangle: 0.5 for a
// 1-pixel pen.
void SRenderTargetCairo::ApplyPenWidthOffset(double& inset) const { inset = (pen_ ? pen_->GetWidth() : 1) / 2.0; }

// Builds the path of the rectangle shrunk by inset on each side. Each radius is capped at half the
// shrunk side, and a zero radius gives a plain rectangle.
void SRenderTargetCairo::RoundRectPath(const RECT& rc, POINT radius, double inset) {
  const double x = rc.left + inset, y = rc.top + inset;
  const double w = W(rc) - 2 * inset, h = H(rc) - 2 * inset;
  const double rx = std::min<double>(radius.x, w / 2), ry = std::min<double>(radius.y, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr_, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr_);
  // Each corner is a quarter of a unit circle scaled to rx by ry around its centre. Save and
  // restore undo the scaling before the next corner, while the arc stays in the path.
  auto corner = [&](double cx, double cy, double a1, double a2) {
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, a1, a2);
    cairo_restore(cr_);
  };
  const double pi = 3.14159265358979;
  // The corners run clockwise from the top right, and cairo joins each arc to the previous one
  // with a straight edge.
  corner(x + w - rx, y + ry, -pi / 2, 0);
  corner(x + w - rx, y + h - ry, 0, pi / 2);
  corner(x + rx, y + h - ry, pi / 2, pi);
  corner(x + rx, y + ry, pi, 3 * pi / 2);
  cairo_close_path(cr_);
}

void SRenderTargetCairo::DrawRectangle(const RECT& rc) { DrawRoundRect(rc, POINT{0, 0}); }

void SRenderTargetCairo::DrawRoundRect(const RECT& rc, POINT radius) {
  Begin();
  double inset;
  ApplyPenWidthOffset(inset);
  RoundRectPath(rc, radius, inset);
  StrokeWithPen();
  End();
}

void SRenderTargetCairo::FillRoundRect(const RECT& rc, POINT radius, COLORREF cr) {
  Begin();
  RoundRectPath(rc, radius, 0);
  SetColor(cr);
  cairo_fill(cr_);
  End();
}

void SRenderTargetCairo::DrawEllipse(const RECT& rc) {
  // RoundRectPath caps the oversized radius at half the side, which turns the rounded rectangle
  // into an ellipse: a 20x10 box with a 1-pixel pen gets radius (11,6), capped to 9.5 by 4.5.
  DrawRoundRect(rc, POINT{W(rc) / 2 + 1, H(rc) / 2 + 1});
}

void SRenderTargetCairo::FillEllipse(const RECT& rc, COLORREF cr) {
  FillRoundRect(rc, POINT{W(rc) / 2 + 1, H(rc) / 2 + 1}, cr);
}

void SRenderTargetCairo::DrawLines(const POINT* pts, size_t count) {
  // Fewer than two points draw nothing.
  if (!pts || count < 2) return;
  Begin();
  // Odd widths sit on pixel centres so that one-pixel lines stay sharp.
  const double shift = ((pen_ ? pen_->GetWidth() : 1) % 2) ? 0.5 : 0.0;
  cairo_move_to(cr_, pts[0].x + shift, pts[0].y + shift);
  for (size_t i = 1; i < count; ++i) cairo_line_to(cr_, pts[i].x + shift, pts[i].y + shift);
  StrokeWithPen();
  End();
}

SIZE SRenderTargetCairo::MeasureText(LPCWSTR text, int len) {
  RECT rc{0, 0, 0, 0};
  // The zero-width rectangle turns off wrapping, so the size returned is that of the text on one
  // unwrapped line.
  DrawText(text, len, &rc, DT_CALCRECT | DT_SINGLELINE, 255);
  return SIZE{W(rc), H(rc)};
}

void SetRenderTextHidden(bool hidden) { g_textHidden = hidden; }

// Converts the text to UTF-8 and builds a pango layout from the selected font. With DT_CALCRECT it
// only sets the rectangle to the text's logical size; otherwise it aligns the layout in the
// rectangle and shows it.
void SRenderTargetCairo::DrawText(LPCWSTR text, int len, RECT* rc, UINT format, BYTE alpha) {
  if (!text || !rc) return;
  // A negative len means the text runs to its terminating null.
  const size_t n = len < 0 ? std::wcslen(text) : static_cast<size_t>(len);
  std::string utf8 = WideToUtf8(std::wstring_view(text, n));
  // With DT_SINGLELINE, line breaks become spaces so that pango keeps the text on one line.
  if (format & DT_SINGLELINE)
    for (char& c : utf8)
      if (c == '\n' || c == '\r') c = ' ';

  PangoLayout* layout = pango_cairo_create_layout(cr_);
  // Without a selected font, a default one is selected and stays selected for later calls, with
  // the target keeping its own reference.
  if (!font_) {
    SFontPango* def = new SFontPango(FontDesc{});
    SelectFont(def);
    def->Release();
  }
  pango_layout_set_font_description(layout, static_cast<PangoFontDescription*>(font_->GetPangoDesc()));
  // Underline and strike-through apply to the whole text, and the layout keeps its own reference
  // to the list.
  if (font_->GetDesc().underline || font_->GetDesc().strike) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font_->GetDesc().underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font_->GetDesc().strike) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));

  const bool calc = format & DT_CALCRECT;
  const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  const bool ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  const int width = W(*rc);
  // A width is given to pango only for wrapping, or for ellipsis when drawing; a zero or negative
  // width leaves the text unbounded.
  if ((wrap || (ellipsis && !calc)) && width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    if (wrap) pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (ellipsis && !calc) {
      pango_layout_set_ellipsize(layout, (format & DT_PATH_ELLIPSIS) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
      // Wrapped text with ellipsis is also bounded by the rectangle's height, so pango ellipsizes
      // the text where it runs past it.
      if (wrap) pango_layout_set_height(layout, H(*rc) * PANGO_SCALE);
    }
  }
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);

  // Only right and bottom change; left and top stay where the caller put them.
  if (calc) {
    rc->right = rc->left + logical.width;
    rc->bottom = rc->top + logical.height;
    g_object_unref(layout);
    return;
  }
  const PangoAlignment align =
      (format & DT_CENTER) ? PANGO_ALIGN_CENTER : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
  double x = rc->left;
  // With a layout width, pango aligns each line inside it. Without one, the offset is worked out
  // here: text 40 wide centred in 100 starts 30 to the right.
  if (pango_layout_get_width(layout) > 0) {
    pango_layout_set_alignment(layout, align);
  } else if (align == PANGO_ALIGN_CENTER) {
    x += (width - logical.width) / 2;
  } else if (align == PANGO_ALIGN_RIGHT) {
    x += width - logical.width;
  }
  double y = rc->top;
  // Vertical placement uses the logical height, so 18-pixel text centred in 30 moves down 6.
  if (format & DT_VCENTER)
    y += (H(*rc) - logical.height) / 2;
  else if (format & DT_BOTTOM)
    y += H(*rc) - logical.height;

  Begin();
  // Unless DT_NOCLIP is set, nothing is drawn outside the rectangle.
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle(cr_, rc->left, rc->top, width, H(*rc));
    cairo_clip(cr_);
  }
  SetColor(textColor_, alpha);
  cairo_move_to(cr_, x, y);
  // Hidden text still gets its layout and measured size; only the glyphs are skipped.
  if (!g_textHidden) pango_cairo_show_layout(cr_, layout);
  End();
  g_object_unref(layout);
}

void SRenderTargetCairo::DrawBitmapEx(const RECT& rcDest, IBitmap* bmp, const RECT& rcSrc, UINT expandMode,
                                      BYTE alpha) {
  // Empty destinations and null bitmaps draw nothing. The source rectangle is then clipped to the
  // bitmap, and drawing stops if nothing is left of it.
  if (!bmp || W(rcDest) <= 0 || H(rcDest) <= 0) return;
  RECT src = rcSrc;
  src.left = std::max<LONG>(src.left, 0);
  src.top = std::max<LONG>(src.top, 0);
  src.right = std::min<LONG>(src.right, bmp->Width());
  src.bottom = std::min<LONG>(src.bottom, bmp->Height());
  if (W(src) <= 0 || H(src) <= 0) return;
  cairo_surface_t* surface = SurfaceOf(bmp);
  if (!surface) return;
  // A sub-surface keeps neighbouring states of a picture list out of the filter.
  cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, src.left, src.top, W(src), H(src));
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
  cairo_pattern_set_filter(pattern, FilterOf(expandMode));

  Begin();
  cairo_rectangle(cr_, rcDest.left, rcDest.top, W(rcDest), H(rcDest));
  cairo_clip(cr_);
  cairo_matrix_t m;
  // The matrix maps destination coordinates to pattern coordinates. Stretching 50 source pixels
  // into 100 gives scale 0.5, so the destination's right edge reads source x 50; PAD repeats the
  // edge pixels instead of fading them.
  switch (expandMode & 0xFFFF) {
    case EM_STRETCH:
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
      cairo_matrix_init_scale(&m, static_cast<double>(W(src)) / W(rcDest), static_cast<double>(H(src)) / H(rcDest));
      cairo_matrix_translate(&m, -rcDest.left, -rcDest.top);
      break;
    case EM_TILE:
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      cairo_matrix_init_translate(&m, -rcDest.left, -rcDest.top);
      break;
    default:  // unscaled, centred in the destination
      // A 20-pixel source in a 30-pixel destination starts 5 pixels in and paints nothing around
      // it; a larger source is cut off by the clip.
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
      cairo_matrix_init_translate(&m, -(rcDest.left + (W(rcDest) - W(src)) / 2),
                                  -(rcDest.top + (H(rcDest) - H(src)) / 2));
      break;
  }
  cairo_pattern_set_matrix(pattern, &m);
  cairo_set_source(cr_, pattern);
  // alpha scales the whole paint, on top of the bitmap's own alpha.
  cairo_paint_with_alpha(cr_, alpha / 255.0);
  End();
  // Releases the pattern, the sub-surface and the reference that SurfaceOf returned.
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(part);
  cairo_surface_destroy(surface);
}

void SRenderTargetCairo::DrawBitmap9Patch(const RECT& rcDest, IBitmap* bmp, const RECT& rcSrc, const RECT& margin,
                                          UINT expandMode, BYTE alpha) {
  if (!bmp) return;
  // Margins shrink together when the destination is smaller than they are.
  auto fit = [](LONG a, LONG b, LONG room) -> std::pair<LONG, LONG> {
    // Margins that fit, or that are both zero, stay as they are; otherwise the room is split in
    // their ratio, so 10 and 30 in 20 pixels become 5 and 15.
    if (a + b <= room || a + b == 0) return {a, b};
    LONG na = room * a / (a + b);
    return {na, room - na};
  };
  auto [dl, dr] = fit(margin.left, margin.right, W(rcDest));
  auto [dt, db] = fit(margin.top, margin.bottom, H(rcDest));
  // Grid lines of source and destination: each of the 3x3 cells pairs a source piece with its
  // destination, and cells empty on either side are skipped.
  const LONG sx[4] = {rcSrc.left, rcSrc.left + margin.left, rcSrc.right - margin.right, rcSrc.right};
  const LONG sy[4] = {rcSrc.top, rcSrc.top + margin.top, rcSrc.bottom - margin.bottom, rcSrc.bottom};
  const LONG dx[4] = {rcDest.left, rcDest.left + dl, rcDest.right - dr, rcDest.right};
  const LONG dy[4] = {rcDest.top, rcDest.top + dt, rcDest.bottom - db, rcDest.bottom};
  // Only the filter bits are carried to the pieces; the mode bits are chosen cell by cell.
  const UINT filter = expandMode & 0xFFFF0000;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      RECT s{sx[col], sy[row], sx[col + 1], sy[row + 1]};
      RECT d{dx[col], dy[row], dx[col + 1], dy[row + 1]};
      if (W(s) <= 0 || H(s) <= 0 || W(d) <= 0 || H(d) <= 0) continue;
      const bool middle = row == 1 && col == 1;
      // Only the centre may tile, and only when the mode is EM_TILE; edges and corners always
      // stretch.
      const UINT mode = (middle && (expandMode & 0xFFFF) == EM_TILE) ? EM_TILE : EM_STRETCH;
      DrawBitmapEx(d, bmp, s, mode | filter, alpha);
    }
}

void SRenderTargetCairo::DrawBitmap(int x, int y, IBitmap* bmp, BYTE alpha) {
  if (!bmp) return;
  const LONG w = bmp->Width(), h = bmp->Height();
  // Source and destination have the same size, so the stretch has scale 1 and the bitmap is drawn
  // unscaled at x, y.
  DrawBitmapEx(RECT{x, y, x + w, y + h}, bmp, RECT{0, 0, w, h}, EM_STRETCH, alpha);
}

HRESULT SRenderTargetCairo::SaveToPng(const char* path) const {
  // Only an offscreen target has a surface to save; a target over an outside context returns
  // E_FAIL.
  auto* own = dynamic_cast<SBitmapCairo*>(bitmap_);
  if (!own || !own->GetSurface() || !path) return E_FAIL;
  return cairo_surface_write_to_png(own->GetSurface(), path) == CAIRO_STATUS_SUCCESS ? S_OK : E_FAIL;
}

HDC SRenderTargetCairo::GetDC(UINT) {
  // The DC is created from this target's context and origin_, and ReleaseDC deletes it.
  return Win32CreateCairoDc(cr_, origin_.x, origin_.y);
}

void SRenderTargetCairo::ReleaseDC(HDC dc) {
  DeleteDC(dc);
}

}  // namespace SOUI
