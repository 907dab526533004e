// Picture skins: a picture cut into states (SSkinImgList, "imglist") and
// the same with nine-patch margins (SSkinImgFrame, "imgframe").
#pragma once

#include "soui/SAttrParse.h"
#include "soui/SSkinObjBase.h"

namespace SOUI {

class SSkinImgList : public SSkinObjBase {
  SOUI_CLASS_NAME_EX(SSkinImgList, SSkinObjBase, L"imglist", Skin)
 public:
  ~SSkinImgList() override;
  SIZE GetSkinSize() const override;
  int GetStates() const override { return states_; }
  // "src" ("type:name", type defaults to png), "states", "vertical", "tile", "filter".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;

  void SetImage(IBitmap* bmp);
  IBitmap* GetImage() const { return bitmap_; }
  void SetStates(int states) { states_ = states < 1 ? 1 : states; }
  void SetVertical(bool vertical) { vertical_ = vertical; }

 protected:
  void _DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) override;
  void _Scale(ISkinObj* copy, int scale) override;
  // The picture area of a state (state 0 when out of range).
  RECT StateRect(int state) const;
  UINT ExpandMode() const;

  IBitmap* bitmap_ = nullptr;
  int states_ = 1;
  bool vertical_ = false;
  bool tile_ = false;
  int filter_ = 2;
};

class SSkinImgFrame : public SSkinImgList {
  SOUI_CLASS_NAME_EX(SSkinImgFrame, SSkinImgList, L"imgframe", Skin)
 public:
  // "margin" (l,t,r,b or one value), "margin-x", "margin-y", "left", "top", "right", "bottom".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  const RECT& GetMargin() const { return margin_; }

 protected:
  void _DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) override;
  void _Scale(ISkinObj* copy, int scale) override;

  RECT margin_{0, 0, 0, 0};
};

// A colour per state ("colorrect": "normal", "hover", "pushdown", "disable").
class SSkinColorRect : public SSkinObjBase {
  SOUI_CLASS_NAME_EX(SSkinColorRect, SSkinObjBase, L"colorrect", Skin)
 public:
  int GetStates() const override { return 4; }
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;

 protected:
  void _DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) override;
  void _Scale(ISkinObj* copy, int scale) override;

  COLORREF colors_[4] = {CR_INVALID, CR_INVALID, CR_INVALID, CR_INVALID};
};

}  // namespace SOUI
