/*
 * Image-based skins. SSkinImgList draws one state's slice of a bitmap strip, SSkinImgFrame draws
 * the same slice with nine-patch margins, and SSkinColorRect fills the rectangle with a per-state
 * colour. Each SetAttribute handles its own names and passes the rest to its base class. _Scale
 * fills a freshly created copy, supplied by SSkinObjBase::Scale, with scaled data. SetImage takes
 * a reference on the bitmap and the destructor drops it.
 */
#include "soui/SSkinImgList.h"

#include <cwchar>

#include "soui/SApp.h"
#include "soui/SAttrParse.h"

namespace SOUI {
namespace {

// A copy of the picture resized by scale/100 (one reference).
IBitmap* ScaledBitmap(IBitmap* src, int scale) {
  if (!src) return nullptr;
  // Integer maths truncates: a 30-pixel side at scale 150 gives 45, and at scale 125 gives 37.
  const int w = static_cast<int>(src->Width()) * scale / 100, h = static_cast<int>(src->Height()) * scale / 100;
  // Without an application or a render factory, no scaled copy is made.
  IRenderFactory* rf = SApplication::getSingletonPtr() ? SApplication::getSingleton().GetRenderFactory() : nullptr;
  IRenderTarget* rt = nullptr;
  if (!rf || w <= 0 || h <= 0 || !rf->CreateRenderTarget(&rt, w, h)) return nullptr;
  rt->DrawBitmapEx(RECT{0, 0, w, h}, src, RECT{0, 0, (LONG)src->Width(), (LONG)src->Height()},
                   MakeExpandMode(EM_STRETCH, 3));
  // A reference on the result is taken before the target is released, so the bitmap outlives rt.
  IBitmap* out = rt->GetCurrentBitmap();
  out->AddRef();
  rt->Release();
  return out;
}

// Each edge is scaled separately with truncation: {3,3,4,4} at 150 becomes {4,4,6,6}.
RECT ScaledRect(const RECT& r, int scale) {
  return RECT{r.left * scale / 100, r.top * scale / 100, r.right * scale / 100, r.bottom * scale / 100};
}

}  // namespace

SSkinImgList::~SSkinImgList() {
  if (bitmap_) bitmap_->Release();
}

// AddRef comes before Release so that setting the current bitmap again cannot free it.
void SSkinImgList::SetImage(IBitmap* bmp) {
  if (bmp) bmp->AddRef();
  if (bitmap_) bitmap_->Release();
  bitmap_ = bmp;
}

// Example: a 300x20 horizontal strip with 3 states gives a 100x20 skin size.
SIZE SSkinImgList::GetSkinSize() const {
  if (!bitmap_) return SIZE{0, 0};
  SIZE sz = bitmap_->Size();
  if (vertical_)
    sz.cy /= states_;
  else
    sz.cx /= states_;
  return sz;
}

RECT SSkinImgList::StateRect(int state) const {
  // Out-of-range states draw state 0.
  if (state < 0 || state >= states_) state = 0;
  SIZE sz = GetSkinSize();
  // Slices are laid out along the strip's direction; for the 300x20 example, state 2 is
  // {200,0,300,20}.
  if (vertical_) return RECT{0, state * sz.cy, sz.cx, (state + 1) * sz.cy};
  return RECT{state * sz.cx, 0, (state + 1) * sz.cx, sz.cy};
}

UINT SSkinImgList::ExpandMode() const { return MakeExpandMode(tile_ ? EM_TILE : EM_STRETCH, filter_); }

HRESULT SSkinImgList::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"src")) {
    SApplication* app = SApplication::getSingletonPtr();
    // SetImage takes its own reference, so the one returned by LoadImage is dropped just after.
    IBitmap* bmp = app ? app->LoadImage(value) : nullptr;
    SetImage(bmp);
    if (bmp) bmp->Release();
  } else if (EqualNoCase(name, L"states")) {
    SetStates(ParseInt(value));
  } else if (EqualNoCase(name, L"vertical")) {
    vertical_ = ParseBool(value);
  } else if (EqualNoCase(name, L"tile")) {
    tile_ = ParseBool(value);
  } else if (EqualNoCase(name, L"filter")) {
    // Matching is exact and case-sensitive; the index becomes the stored level, and an unknown
    // word leaves filter_ unchanged.
    static const wchar_t* kLevels[] = {L"none", L"low", L"medium", L"high"};
    for (int i = 0; i < 4; ++i)
      if (value && std::wcscmp(value, kLevels[i]) == 0) filter_ = i;
  } else {
    // Returning here avoids calling AfterAttribute a second time for names the base class handled.
    return SSkinObjBase::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, S_OK);
}

void SSkinImgList::_DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) {
  if (!bitmap_) return;
  rt->DrawBitmapEx(rc, bitmap_, StateRect(state), ExpandMode(), alpha);
}

void SSkinImgList::_Scale(ISkinObj* copy, int scale) {
  // A copy of another kind is left untouched.
  auto* list = dynamic_cast<SSkinImgList*>(copy);
  if (!list) return;
  list->states_ = states_;
  list->vertical_ = vertical_;
  list->tile_ = tile_;
  list->filter_ = filter_;
  // If scaling fails, the copy ends up with no bitmap.
  IBitmap* scaled = ScaledBitmap(bitmap_, scale);
  list->SetImage(scaled);
  if (scaled) scaled->Release();
}

HRESULT SSkinImgFrame::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"margin")) {
    // Attributes apply in document order, so a later single-edge attribute overrides one side of
    // "margin".
    margin_ = ParseRectEdges(value);
  } else if (EqualNoCase(name, L"margin-x")) {
    margin_.left = margin_.right = ParseInt(value);
  } else if (EqualNoCase(name, L"margin-y")) {
    margin_.top = margin_.bottom = ParseInt(value);
  } else if (EqualNoCase(name, L"left")) {
    margin_.left = ParseInt(value);
  } else if (EqualNoCase(name, L"top")) {
    margin_.top = ParseInt(value);
  } else if (EqualNoCase(name, L"right")) {
    margin_.right = ParseInt(value);
  } else if (EqualNoCase(name, L"bottom")) {
    margin_.bottom = ParseInt(value);
  } else {
    // Names such as src and states fall through to the list's handling.
    return SSkinImgList::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, S_OK);
}

void SSkinImgFrame::_DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) {
  if (!bitmap_) return;
  rt->DrawBitmap9Patch(rc, bitmap_, StateRect(state), margin_, ExpandMode(), alpha);
}

void SSkinImgFrame::_Scale(ISkinObj* copy, int scale) {
  // The list part is copied and scaled first, then the margins are scaled to match the scaled
  // bitmap.
  SSkinImgList::_Scale(copy, scale);
  if (auto* frame = dynamic_cast<SSkinImgFrame*>(copy)) frame->margin_ = ScaledRect(margin_, scale);
}

HRESULT SSkinColorRect::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  // The index of each name is its slot in colors_ and the state number used when drawing.
  static const wchar_t* kStates[] = {L"normal", L"hover", L"pushdown", L"disable"};
  for (int i = 0; i < 4; ++i) {
    if (!EqualNoCase(name, kStates[i])) continue;
    SApplication* app = SApplication::getSingletonPtr();
    COLORREF cr;
    // With an application running, the value is resolved through its UI definitions; otherwise it
    // is parsed directly.
    bool ok = app ? app->GetUiDef().GetColor(value, cr) : ParseColor(value, cr);
    // On failure the stored colour stays as it was.
    if (!ok) return AfterAttribute(name, value, loading, E_FAIL);
    colors_[i] = cr;
    return AfterAttribute(name, value, loading, S_OK);
  }
  return SSkinObjBase::SetAttribute(name, value, loading);
}

void SSkinColorRect::_DrawByState(IRenderTarget* rt, const RECT& rc, int state, BYTE alpha) {
  if (state < 0 || state > 3) state = 0;
  // An unset state falls back to the normal colour; if that is unset too, nothing is drawn.
  COLORREF cr = colors_[state] != CR_INVALID ? colors_[state] : colors_[0];
  if (cr == CR_INVALID) return;
  // The skin's alpha scales the colour's own alpha.
  rt->FillRectangle(rc, RGBA(GetRValue(cr), GetGValue(cr), GetBValue(cr), GetAValue(cr) * alpha / 255));
}

void SSkinColorRect::_Scale(ISkinObj* copy, int) {
  // Colours do not depend on size, so they are copied unchanged.
  if (auto* c = dynamic_cast<SSkinColorRect*>(copy))
    for (int i = 0; i < 4; ++i) c->colors_[i] = colors_[i];
}

}  // namespace SOUI
