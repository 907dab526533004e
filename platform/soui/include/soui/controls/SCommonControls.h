// The simple stock controls: text, link, picture, buttons.
#pragma once

#include "soui/SWnd.h"

namespace SOUI {

// "text": one line (ellipsis with "dotted") or several ("multiLines", with
// "lineInter" extra pixels between lines).
class SStatic : public SWindow {
  SOUI_CLASS_NAME_EX(SStatic, SWindow, L"text", Window)
 public:
  // Texts let the mouse through to the window beneath ("msgTransparent" to change).
  SStatic() { msgTransparent_ = TRUE; }
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  void OnInitFinished(pugi::xml_node node) override;
  SIZE GetDesiredSize(int widthHint, int heightHint) override;
  // The format DrawText gets: alignment, wrapping, ellipsis.
  UINT GetTextFormat() const;

 protected:
  void OnPaint(IRenderTarget* rt) override;
  int lineInter_ = 0;
};

// "link": text that opens "href" through the shell when clicked; underlined
// while the mouse is over it.
class SLink : public SStatic {
  SOUI_CLASS_NAME_EX(SLink, SStatic, L"link", Window)
 public:
  SLink();
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  SStringW GetHref() const { return SStringW(href_.c_str()); }

 protected:
  void OnPaint(IRenderTarget* rt) override;
  void OnClick() override;
  std::wstring href_;
};

// "img": a skin frame ("skin", "iconIndex") or a picture set by code,
// stretched, tiled ("tile") or fitted at its aspect ("keepAspect").
class SImageWnd : public SWindow {
  SOUI_CLASS_NAME_EX(SImageWnd, SWindow, L"img", Window)
 public:
  // Pictures let the mouse through like texts.
  SImageWnd() { msgTransparent_ = TRUE; }
  ~SImageWnd() override;
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  SIZE GetDesiredSize(int widthHint, int heightHint) override;

  // The picture replaces the skin while set; null shows nothing at all.
  void SetImage(IBitmap* bmp, int filterLevel = 2);
  IBitmap* GetImage() const { return image_; }
  ISkinObj* GetSkin() const { return skin_; }
  BOOL SetIcon(int iFrame);
  int GetIcon() const { return iconIndex_; }

 protected:
  void OnPaint(IRenderTarget* rt) override;
  // The area a picture of that size takes in rc (fitted when keepAspect).
  RECT PlaceImage(const RECT& rc, SIZE size) const;

  ISkinObj* skin_ = nullptr;  // the skin pool's
  IBitmap* image_ = nullptr;  // owned reference
  bool imageSet_ = false;     // SetImage was called (a null picture hides the skin too)
  int iconIndex_ = 0;
  bool tile_ = false;
  bool keepAspect_ = false;
  int filter_ = 2;
};

// "button": state skin (or a plain frame when it has none), centred text,
// keyboard focus, and an accelerator ("accel": "esc", "enter", "n", "ctrl+s" ...).
class SButton : public SWindow {
  SOUI_CLASS_NAME_EX(SButton, SWindow, L"button", Window)
 public:
  SButton();
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  void OnInitFinished(pugi::xml_node node) override;
  SIZE GetDesiredSize(int widthHint, int heightHint) override;
  // The key that presses the button (0: none) and its modifiers (MK_CONTROL, MK_SHIFT, ALT_MODIFIER).
  UINT GetAccelKey() const { return accelKey_; }
  UINT GetAccelModifiers() const { return accelMods_; }
  // Presses the button as a click would (nothing when hidden or disabled).
  BOOL OnAcceleratorPressed();

 protected:
  BOOL OnEraseBkgnd(IRenderTarget* rt) override;
  void OnPaint(IRenderTarget* rt) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  UINT accelKey_ = 0;
  UINT accelMods_ = 0;
};

// "imgbtn": a button drawn only by its skin (no frame without one).
class SImageButton : public SButton {
  SOUI_CLASS_NAME_EX(SImageButton, SButton, L"imgbtn", Window)
 public:
  SIZE GetDesiredSize(int widthHint, int heightHint) override;

 protected:
  BOOL OnEraseBkgnd(IRenderTarget* rt) override;
};

// Modifier bit of accelerators for the Alt key (MK_ has none).
enum { ALT_MODIFIER = 0x1000 };

// Parses an accelerator text ("esc", "enter", "n", "f5", "ctrl+shift+a");
// false when it names no key.
bool ParseAccelerator(LPCWSTR text, UINT& vk, UINT& mods);

// Presses the first visible, enabled button under root whose accelerator is
// (vk, mods); the host calls this for every key it gets. False when none.
BOOL TranslateStockAccelerator(SWindow* root, UINT vk, UINT mods);

// Draws a skin state when the window has a skin, else the plain frame the
// stock controls fall back to (pushed, hover, disabled looks).
void DrawFallbackFrame(IRenderTarget* rt, const RECT& rc, int skinState, bool focused);

}  // namespace SOUI
