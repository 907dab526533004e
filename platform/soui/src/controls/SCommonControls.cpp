/*
 * Implements the basic controls: a static text label, a hyperlink that opens its href through the
 * shell, an image box that shows a bitmap or a skin frame, and push buttons with keyboard
 * accelerators. Each control reads its XML attributes in SetAttribute and takes its text from the
 * node in OnInitFinished. GetDesiredSize reports the text, image or skin extent plus padding and
 * margins, and OnPaint draws the result. An accelerator string is parsed into a key and modifiers.
 * TranslateStockAccelerator then searches a window tree for the first visible, enabled button
 * whose accelerator matches and presses it.
 */
#include "soui/controls/SCommonControls.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"
#include "win32/shell.h"

namespace SOUI {

using namespace ctl;

// ---------------------------------------------------------------- SStatic

HRESULT SStatic::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"lineInter")) {
    lineInter_ = ParseInt(value);
    return AfterAttribute(name, value, loading, S_OK);
  }
  if (EqualNoCase(name, L"wordbreak")) return SWindow::SetAttribute(L"multiLines", value, loading);
  return SWindow::SetAttribute(name, value, loading);
}

void SStatic::OnInitFinished(pugi::xml_node node) { TakeNodeText(this, node); }

UINT SStatic::GetTextFormat() const {
  UINT fmt = GetTextAlign() | DT_NOPREFIX;
  // DT_SINGLELINE is cleared explicitly, so word breaking still works if the alignment bits
  // returned by GetTextAlign carry it.
  if (multiLines_) {
    fmt |= DT_WORDBREAK;
    fmt &= ~DT_SINGLELINE;
  } else {
    fmt |= DT_SINGLELINE;
  }
  if (dotted_) fmt |= DT_END_ELLIPSIS;
  return fmt;
}

SIZE SStatic::GetDesiredSize(int widthHint, int heightHint) {
  // Ellipsis and alignment flags are stripped so that the measurement gives the text's natural
  // extent, not a clipped or offset one.
  UINT fmt = GetTextFormat() & ~(DT_END_ELLIPSIS | DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM);
  const int padW = padding_.left + padding_.right + margin_.left + margin_.right;
  const int padH = padding_.top + padding_.bottom + margin_.top + margin_.bottom;
  // Only multi-line text wraps, at the hint minus padding and margins: a hint of 200 with 20
  // pixels of room wraps at 180. Otherwise -1 measures without a limit.
  SIZE sz = MeasureWndText(font_, text_.c_str(), -1, fmt, multiLines_ && widthHint > 0 ? widthHint - padW : -1);
  sz.cx += padW;
  sz.cy += padH;
  return sz;
}

void SStatic::OnPaint(IRenderTarget* rt) {
  if (!text_.empty()) DrawText(rt, text_.c_str(), -1, Deflate(GetClientRect(), padding_), GetTextFormat());
}

// ---------------------------------------------------------------- SLink

SLink::SLink() {
  msgTransparent_ = FALSE;  // a link takes its clicks
  cursor_ = L"hand";
  colorText_[0] = RGBA(0x1E, 0x6F, 0xD9, 255);
}

HRESULT SLink::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"href")) {
    href_ = ResolveString(value);
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  return SStatic::SetAttribute(name, value, loading);
}

void SLink::OnPaint(IRenderTarget* rt) {
  SStatic::OnPaint(rt);
  // The plain text is always painted; the underline is added only while hovered and only when
  // there is text.
  if (!(state_ & WndState_Hover) || text_.empty()) return;
  // Underline the drawn text while hovered.
  RECT rc = GetClientRect();
  SIZE sz = MeasureWndText(font_, text_.c_str(), -1, DT_SINGLELINE, -1);
  int left = rc.left + padding_.left;
  const UINT align = GetTextAlign();
  // Centring uses the whole client width and ignores padding: a 100-pixel rect with 60-pixel text
  // starts the underline 20 pixels in.
  if (align & DT_CENTER) left = rc.left + (Width(rc) - sz.cx) / 2;
  if (align & DT_RIGHT) left = rc.right - padding_.right - sz.cx;
  int top = rc.top + padding_.top;
  if (align & DT_VCENTER) top = rc.top + (Height(rc) - sz.cy) / 2;
  // The line sits on the last pixel row of the text, clamped so it never falls below the client
  // rect.
  const int y = std::min<int>(top + sz.cy - 1, rc.bottom - 1);
  const int right = std::min<int>(left + sz.cx, rc.right);
  rt->FillRectangle(RECT{std::max<int>(left, rc.left), y, right, y + 1}, GetTextColor(GetSkinState()));
}

void SLink::OnClick() {
  if (!href_.empty()) {
    // Without a container there is no host window, and the shell call gets a null owner.
    HWND owner = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
    ShellExecuteW(owner, L"open", href_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  // The command event fires whether or not an href was opened.
  FireCommand();
}

// ---------------------------------------------------------------- SImageWnd

SImageWnd::~SImageWnd() {
  if (image_) image_->Release();
}

HRESULT SImageWnd::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  if (EqualNoCase(name, L"skin")) {
    hr = SetSkinByName(skin_, value, GetScale());
  } else if (EqualNoCase(name, L"iconIndex")) {
    iconIndex_ = ParseInt(value);
  } else if (EqualNoCase(name, L"tile")) {
    tile_ = ParseBool(value);
  } else if (EqualNoCase(name, L"keepAspect")) {
    keepAspect_ = ParseBool(value);
  } else if (EqualNoCase(name, L"filter")) {
    filter_ = std::clamp(ParseInt(value), 0, 3);
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, hr);
}

void SImageWnd::SetImage(IBitmap* bmp, int filterLevel) {
  // The new bitmap is referenced before the old one is released, so passing the current bitmap
  // again does not free it.
  if (bmp) bmp->AddRef();
  if (image_) image_->Release();
  image_ = bmp;
  // Once set, an explicit image overrides the skin even when it is null; a null image then sizes
  // to zero and draws nothing.
  imageSet_ = true;
  filter_ = std::clamp(filterLevel, 0, 3);
  if (layout_.width == SIZE_WRAP_CONTENT || layout_.height == SIZE_WRAP_CONTENT) RequestRelayout();
  Invalidate();
}

BOOL SImageWnd::SetIcon(int iFrame) {
  // The frame must be a valid state of the current skin; with no skin every call fails.
  if (!skin_ || iFrame < 0 || iFrame >= skin_->GetStates()) return FALSE;
  iconIndex_ = iFrame;
  Invalidate();
  return TRUE;
}

SIZE SImageWnd::GetDesiredSize(int, int) {
  SIZE sz{0, 0};
  if (imageSet_) {
    if (image_) sz = image_->Size();
  } else if (skin_) {
    sz = skin_->GetSkinSize();
  }
  sz.cx += margin_.left + margin_.right;
  sz.cy += margin_.top + margin_.bottom;
  return sz;
}

RECT SImageWnd::PlaceImage(const RECT& rc, SIZE size) const {
  if (!keepAspect_ || size.cx <= 0 || size.cy <= 0 || Width(rc) <= 0 || Height(rc) <= 0) return rc;
  // Fit inside rc, centred, at the picture's aspect.
  long long w = Width(rc), h = Height(rc);
  // Long long products avoid overflow. Example: rc 200x100 and image 50x50 give 200*50 > 100*50,
  // so w becomes 100*50/50 = 100, centred 50 pixels in.
  if (w * size.cy > h * size.cx)
    w = h * size.cx / size.cy;
  else
    h = w * size.cy / size.cx;
  const int left = rc.left + static_cast<int>((Width(rc) - w) / 2);
  const int top = rc.top + static_cast<int>((Height(rc) - h) / 2);
  return RECT{left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

void SImageWnd::OnPaint(IRenderTarget* rt) {
  const RECT rc = GetClientRect();
  if (imageSet_) {
    if (!image_) return;
    const SIZE sz = image_->Size();
    const RECT src{0, 0, sz.cx, sz.cy};
    const UINT mode = MakeExpandMode(tile_ ? EM_TILE : EM_STRETCH, filter_);
    rt->DrawBitmapEx(PlaceImage(rc, sz), image_, src, mode);
    return;
  }
  if (skin_) skin_->Draw(rt, PlaceImage(rc, skin_->GetSkinSize()), iconIndex_);
}

// ---------------------------------------------------------------- SButton

bool ParseAccelerator(LPCWSTR text, UINT& vk, UINT& mods) {
  vk = 0;
  mods = 0;
  std::wstring all = ToLower(text);
  size_t pos = 0;
  // The text is split at each '+' and each lowercased, trimmed part is tested. Unknown parts are
  // ignored, and a later key replaces an earlier one: "ctrl+shift+s" gives MK_CONTROL|MK_SHIFT and
  // 'S'.
  while (pos <= all.size()) {
    size_t plus = all.find(L'+', pos);
    std::wstring part = Trim(all.substr(pos, plus == std::wstring::npos ? std::wstring::npos : plus - pos));
    if (part == L"ctrl") mods |= MK_CONTROL;
    else if (part == L"shift") mods |= MK_SHIFT;
    else if (part == L"alt") mods |= ALT_MODIFIER;
    else if (part == L"esc" || part == L"escape") vk = VK_ESCAPE;
    else if (part == L"enter" || part == L"return") vk = VK_RETURN;
    else if (part == L"space") vk = VK_SPACE;
    else if (part == L"tab") vk = VK_TAB;
    else if (part == L"del" || part == L"delete") vk = VK_DELETE;
    else if (part.size() == 1 && std::iswalnum(part[0])) vk = std::towupper(part[0]);
    else if (part.size() >= 2 && part[0] == L'f' && std::iswdigit(part[1])) vk = 0x70 + ParseInt(part.c_str() + 1) - 1;
    if (plus == std::wstring::npos) break;
    pos = plus + 1;
  }
  // Modifiers alone do not count; an empty string gives false.
  return vk != 0;
}

SButton::SButton() { focusable_ = TRUE; }

HRESULT SButton::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"accel")) {
    // An empty value clears the accelerator and is accepted like a parsed one; only a non-empty
    // value with no key gives E_FAIL.
    HRESULT hr = ParseAccelerator(value, accelKey_, accelMods_) || !value || !*value ? S_FALSE : E_FAIL;
    return AfterAttribute(name, value, loading, hr);
  }
  return SWindow::SetAttribute(name, value, loading);
}

void SButton::OnInitFinished(pugi::xml_node node) { TakeNodeText(this, node); }

SIZE SButton::GetDesiredSize(int widthHint, int heightHint) {
  SIZE sz = MeasureWndText(font_, text_.c_str(), -1, DT_SINGLELINE, -1);
  // With a skin the button is at least the skin's size; without one it gets 16 by 8 pixels around
  // the text.
  if (bgSkin_) {
    SIZE skin = bgSkin_->GetSkinSize();
    sz.cx = std::max<int>(sz.cx, skin.cx);
    sz.cy = std::max<int>(sz.cy, skin.cy);
  } else {
    sz.cx += 16;
    sz.cy += 8;
  }
  sz.cx += padding_.left + padding_.right + margin_.left + margin_.right;
  sz.cy += padding_.top + padding_.bottom + margin_.top + margin_.bottom;
  return sz;
}

void DrawFallbackFrame(IRenderTarget* rt, const RECT& rc, int skinState, bool focused) {
  static const COLORREF faces[4] = {RGBA(0xF4, 0xF4, 0xF4, 255), RGBA(0xE6, 0xF0, 0xFB, 255),
                                    RGBA(0xCC, 0xDD, 0xF0, 255), RGBA(0xEE, 0xEE, 0xEE, 255)};
  static const COLORREF borders[4] = {RGBA(0xAA, 0xAA, 0xAA, 255), RGBA(0x4A, 0x90, 0xD9, 255),
                                      RGBA(0x2F, 0x6F, 0xB5, 255), RGBA(0xCC, 0xCC, 0xCC, 255)};
  const int s = std::clamp(skinState, 0, 3);
  rt->FillRectangle(rc, faces[s]);
  // The state is clamped to the four table entries, and a focused button in state 0 borrows the
  // state-1 border.
  DrawBorder(rt, rc, focused && s == 0 ? borders[1] : borders[s]);
}

BOOL SButton::OnEraseBkgnd(IRenderTarget* rt) {
  // The fallback frame is drawn only when neither a background skin nor a background colour is
  // set.
  if (bgSkin_ || colorBkgnd_ != CR_INVALID) return SWindow::OnEraseBkgnd(rt);
  DrawFallbackFrame(rt, GetClientRect(), GetSkinState(), IsFocused());
  return TRUE;
}

void SButton::OnPaint(IRenderTarget* rt) {
  if (!text_.empty())
    DrawText(rt, text_.c_str(), -1, Deflate(GetClientRect(), padding_), DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

BOOL SButton::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Space and Enter press a focused button.
  if (msg == WM_KEYDOWN && (wParam == VK_SPACE || wParam == VK_RETURN)) {
    // The press goes through OnAcceleratorPressed, so a hidden or disabled button ignores Space
    // and Enter.
    OnAcceleratorPressed();
    result = 0;
    return TRUE;
  }
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

BOOL SButton::OnAcceleratorPressed() {
  if (!IsVisible(TRUE) || IsDisabled(TRUE)) return FALSE;
  OnClick();
  return TRUE;
}

namespace {
// Depth-first search in child order, where the first match wins. A hidden window prunes its whole
// subtree, while a disabled matching button is skipped but its children are still searched.
SButton* FindAccelButton(SWindow* wnd, UINT vk, UINT mods) {
  if (!wnd->IsVisible()) return nullptr;
  if (wnd->IsClass(SButton::GetClassName())) {
    auto* btn = static_cast<SButton*>(wnd);
    if (btn->GetAccelKey() == vk && btn->GetAccelModifiers() == mods && !btn->IsDisabled(TRUE)) return btn;
  }
  for (size_t i = 0; i < wnd->GetChildrenCount(); ++i)
    if (SButton* hit = FindAccelButton(wnd->GetChild(i), vk, mods)) return hit;
  return nullptr;
}
}  // namespace

BOOL TranslateStockAccelerator(SWindow* root, UINT vk, UINT mods) {
  // A zero key is rejected, so buttons without an accelerator (key 0) never match.
  if (!root || vk == 0) return FALSE;
  SButton* btn = FindAccelButton(root, vk, mods);
  return btn ? btn->OnAcceleratorPressed() : FALSE;
}

// ---------------------------------------------------------------- SImageButton

SIZE SImageButton::GetDesiredSize(int widthHint, int heightHint) {
  // With a skin, the size is the skin alone plus margins; the text and padding are not measured.
  if (!bgSkin_) return SButton::GetDesiredSize(widthHint, heightHint);
  SIZE sz = bgSkin_->GetSkinSize();
  sz.cx += margin_.left + margin_.right;
  sz.cy += margin_.top + margin_.bottom;
  return sz;
}

// Skips SButton's fallback frame and uses the base window's erase.
BOOL SImageButton::OnEraseBkgnd(IRenderTarget* rt) { return SWindow::OnEraseBkgnd(rt); }

}  // namespace SOUI
