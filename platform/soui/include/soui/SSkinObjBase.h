// Skins: named pictures or colours that windows draw by state.
#pragma once

#include <string>

#include "soui/IRender.h"
#include "soui/SObject.h"

namespace SOUI {

// Skin states of the common windows.
enum { WndState_Normal = 0, WndState_Hover = 1, WndState_PushDown = 2, WndState_Disable = 3 };

class ISkinObj : public SObject {
 public:
  // Draws with the skin's own alpha.
  virtual void Draw(IRenderTarget* rt, const RECT& rc, int state) = 0;
  virtual void Draw(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) = 0;
  virtual SIZE GetSkinSize() const = 0;
  virtual int GetStates() const = 0;
  virtual BYTE GetAlpha() const = 0;
  virtual void SetAlpha(BYTE alpha) = 0;
  virtual int GetScale() const = 0;
  // A copy at another scale (one reference), or null.
  virtual ISkinObj* Scale(int scale) = 0;
  virtual LPCWSTR GetName() const = 0;
  virtual void OnColorize(COLORREF cr) = 0;
};

class SSkinObjBase : public ISkinObj {
  SOUI_CLASS_NAME_EX(SSkinObjBase, SObject, L"skinObjBase", Skin)
 public:
  void Draw(IRenderTarget* rt, const RECT& rc, int state) override { Draw(rt, rc, state, alpha_); }
  void Draw(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) override {
    if (rt) _DrawByState(rt, rc, state, alpha);
  }
  SIZE GetSkinSize() const override { return SIZE{0, 0}; }
  int GetStates() const override { return 1; }
  BYTE GetAlpha() const override { return alpha_; }
  void SetAlpha(BYTE alpha) override { alpha_ = alpha; }
  int GetScale() const override { return scale_; }
  ISkinObj* Scale(int scale) override;
  LPCWSTR GetName() const override { return name_.c_str(); }
  void OnColorize(COLORREF cr) override {
    if (enableColorize_) colorize_ = cr;
  }
  COLORREF GetColorize() const { return colorize_; }
  bool IsColorizeEnabled() const { return enableColorize_; }

  // "alpha", "enableColorize", "scale", "name" (through the string table).
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;

 protected:
  // The draw every public Draw ends in.
  virtual void _DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) {}
  // Copies what a subclass adds into a scaled copy; the base copies nothing.
  virtual void _Scale(ISkinObj* copy, int scale) {}

  BYTE alpha_ = 255;
  COLORREF colorize_ = 0;
  bool enableColorize_ = true;
  int scale_ = 100;
  std::wstring name_;
};

}  // namespace SOUI
