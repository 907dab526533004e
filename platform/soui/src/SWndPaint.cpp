/*
 * Paints a window tree: PaintTree clips each window to its rectangle, sends erase and paint,
 * recurses into the children clipped to the client area, and sends non-client paint last so the
 * border lands over the children. Invalidation reaches the container only for a visible window and
 * a non-empty rectangle.
 */
#include <algorithm>

#include "soui/SApp.h"
#include "soui/SWnd.h"

namespace SOUI {
namespace {

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // An empty overlap is clamped to zero size, never inverted: {0,0,10,10} with {20,0,30,10} gives
  // left 20 and right 10, and right is raised to 20.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

void SWindow::Invalidate() { InvalidateRect(rcWindow_); }

void SWindow::InvalidateRect(const RECT& rc) {
  if (container_ && IsVisible(TRUE) && !IsEmpty(rc)) container_->OnRedraw(rc);
}

void SWindow::PaintTree(IRenderTarget* rt, const RECT& clip) {
  if (!rt || !IsVisible()) return;
  const RECT rc = Intersect(rcWindow_, clip);
  if (IsEmpty(rc)) return;
  // Holds the window alive while its own handlers and the children run.
  AddRef();
  rt->PushClipRect(rc);
  SSendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(rt));
  SSendMessage(WM_PAINT, reinterpret_cast<WPARAM>(rt));
  const RECT childClip = Intersect(GetClientRect(), rc);
  // Copy: painting must not be disturbed by a child that goes away meanwhile.
  std::vector<SWindow*> children = children_;
  // Every child is referenced before any of them paints, so none can be freed partway through the
  // loop.
  for (SWindow* child : children) child->AddRef();
  for (SWindow* child : children) {
    child->PaintTree(rt, childClip);
    child->Release();
  }
  SSendMessage(WM_NCPAINT, reinterpret_cast<WPARAM>(rt));
  rt->PopClip();
  Release();
}

BOOL SWindow::OnEraseBkgnd(IRenderTarget* rt) {
  const RECT rc = GetClientRect();
  if (bgSkin_)
    bgSkin_->Draw(rt, rc, GetSkinState());
  else if (colorBkgnd_ != CR_INVALID)
    rt->FillRectangle(rc, colorBkgnd_);
  return TRUE;
}

void SWindow::OnPaint(IRenderTarget* rt) {
  if (text_.empty()) return;
  RECT rc = GetClientRect();
  rc.left += padding_.left;
  rc.top += padding_.top;
  rc.right -= padding_.right;
  rc.bottom -= padding_.bottom;
  DrawText(rt, text_.c_str(), -1, rc, GetTextAlign());
}

void SWindow::OnNcPaint(IRenderTarget* rt) {
  if (!ncSkin_ || (!margin_.left && !margin_.top && !margin_.right && !margin_.bottom)) return;
  const RECT& w = rcWindow_;
  const RECT c = GetClientRect();
  const RECT strips[4] = {{w.left, w.top, w.right, c.top},
                          {w.left, c.bottom, w.right, w.bottom},
                          {w.left, c.top, c.left, c.bottom},
                          {c.right, c.top, w.right, c.bottom}};
  for (const RECT& s : strips) {
    if (IsEmpty(s)) continue;
    rt->PushClipRect(s);
    // The skin covers the whole window rectangle; the clip keeps each draw to one border strip, so
    // the client area stays unpainted.
    ncSkin_->Draw(rt, w, GetSkinState());
    rt->PopClip();
  }
}

COLORREF SWindow::GetTextColor(int skinState) const {
  // A state outside 0..3, or one with no colour set, falls back to the normal colour
  // colorText_[0].
  if (skinState >= 0 && skinState < 4 && colorText_[skinState] != CR_INVALID) return colorText_[skinState];
  return colorText_[0];
}

UINT SWindow::GetTextAlign() const {
  return align_ | valign_ | (multiLines_ ? DT_WORDBREAK : DT_SINGLELINE) | (dotted_ ? DT_END_ELLIPSIS : 0);
}

void SWindow::DrawText(IRenderTarget* rt, LPCWSTR text, int len, RECT rc, UINT format) {
  IFont* font = font_;
  if (font) {
    // Both branches leave this function one reference, which it drops once the target has selected
    // the font.
    font->AddRef();
  } else if (SApplication* app = SApplication::getSingletonPtr()) {
    font = app->CreateFontFromText(L"", GetScale());
  }
  IFont* oldFont = rt->SelectFont(font);
  if (font) font->Release();
  COLORREF oldColor = rt->SetTextColor(GetTextColor(GetSkinState()));
  rt->DrawText(text, len, &rc, format);
  rt->SetTextColor(oldColor);
  IFont* mine = rt->SelectFont(oldFont);
  // The font handed back when the old one is restored is released, as is the reference SelectFont
  // returned for the old font.
  if (mine) mine->Release();
  if (oldFont) oldFont->Release();
}

}  // namespace SOUI
