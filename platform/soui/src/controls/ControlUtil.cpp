/*
 * Drawing, skin, string and text-measuring helpers for controls. Each goes through the application
 * singleton when one exists, and falls back or returns an empty result when not.
 */
#include "ControlUtil.h"

#include "../WideText.h"
#include "soui/SAttrParse.h"

namespace SOUI {
namespace ctl {

RECT Deflate(const RECT& rc, const RECT& by) {
  // No clamping: insets wider than the rectangle leave it inverted.
  return RECT{rc.left + by.left, rc.top + by.top, rc.right - by.right, rc.bottom - by.bottom};
}

void DrawTextIn(IRenderTarget* rt, IFont* font, COLORREF color, LPCWSTR text, int len, RECT rc, UINT format) {
  IFont* prev = font ? rt->SelectFont(font) : nullptr;
  const COLORREF old = rt->SetTextColor(color);
  rt->DrawText(text, len, &rc, format);
  rt->SetTextColor(old);
  // With a null font the target's font was never swapped, so there is nothing to restore or
  // release.
  if (font) {
    if (IFont* mine = rt->SelectFont(prev)) mine->Release();
    if (prev) prev->Release();
  }
}

void DrawBorder(IRenderTarget* rt, const RECT& rc, COLORREF cr) {
  rt->FillRectangle(RECT{rc.left, rc.top, rc.right, rc.top + 1}, cr);
  rt->FillRectangle(RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, cr);
  rt->FillRectangle(RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, cr);
  rt->FillRectangle(RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, cr);
}

ISkinObj* SkinByName(LPCWSTR name, int scale) {
  if (!name || !*name || !App()) return nullptr;
  return App()->GetSkin(name, scale);
}

HRESULT SetSkinByName(ISkinObj*& slot, LPCWSTR name, int scale) {
  slot = SkinByName(name, scale);
  // E_FAIL only for a non-empty name with no skin; a null or empty name empties the slot and
  // succeeds.
  return !slot && name && *name ? E_FAIL : S_OK;
}

std::wstring ResolveString(LPCWSTR value) {
  return App() ? App()->GetUiDef().GetString(value) : std::wstring(value ? value : L"");
}

bool ResolveColor(LPCWSTR value, COLORREF& cr) { return App() ? App()->GetUiDef().GetColor(value, cr) : ParseColor(value, cr); }

std::wstring Utf8(const char* text) { return Utf8ToWide(text ? text : ""); }
std::string WideToUtf8Text(LPCWSTR text) { return WideToUtf8(text ? text : L""); }

SIZE MeasureWndText(IFont* font, LPCWSTR text, int len, UINT format, int widthHint) {
  SIZE sz{0, 0};
  if (!App() || !App()->GetRenderFactory()) return sz;
  IRenderTarget* rt = nullptr;
  // A 1x1 target suffices because DT_CALCRECT only measures into rc.
  if (!App()->GetRenderFactory()->CreateRenderTarget(&rt, 1, 1) || !rt) return sz;
  IFont* use = font;
  if (use) use->AddRef();
  else use = App()->CreateFontFromText(L"");
  if (use) {
    if (IFont* old = rt->SelectFont(use)) old->Release();
    use->Release();
  }
  // A width hint of zero or less lets the text run up to 100000 pixels before wrapping.
  RECT rc{0, 0, widthHint > 0 ? widthHint : 100000, 100000};
  rt->DrawText(text, len, &rc, format | DT_CALCRECT);
  rt->Release();
  return SIZE{Width(rc), Height(rc)};
}

std::wstring NodeText(pugi::xml_node node) {
  std::wstring w = Trim(Utf8ToWide(node.text().get()));
  // Trimmed first; empty text skips the string-table lookup.
  return w.empty() ? w : ResolveString(w.c_str());
}

void TakeNodeText(SWindow* wnd, pugi::xml_node node) {
  // Text already set, as from the attribute, wins over the element's text.
  if (!node || !wnd->GetWindowText().IsEmpty()) return;
  std::wstring t = NodeText(node);
  if (!t.empty()) wnd->SetWindowText(t.c_str());
}

}  // namespace ctl
}  // namespace SOUI
