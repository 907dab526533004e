/*
 * Object factory of the cairo back end. Each Create method returns a new object through out, or
 * FALSE when out is null (or, for an outside context, when cr is null). The image decoder factory
 * it hands out only names itself; bitmaps decode pictures themselves through DecodePicture.
 */
#include "RenderObjects.h"
#include "RenderTargetCairo.h"
#include "BitmapCairo.h"

namespace SOUI {
namespace {

class SImgDecoderFactoryMagick : public TObjRefImpl<IImgDecoderFactory> {
 public:
  LPCWSTR GetDescription() const override { return L"imgdecoder-magick"; }
};

class SRenderFactoryCairo : public TObjRefImpl<IRenderFactory> {
 public:
  ~SRenderFactoryCairo() override {
    if (decoder_) decoder_->Release();
  }
  BOOL CreateRenderTarget(IRenderTarget** out, int width, int height) override {
    if (!out) return FALSE;
    *out = new SRenderTargetCairo(width, height);
    return TRUE;
  }
  BOOL CreateRenderTargetForCairo(IRenderTarget** out, cairo_t* cr, SIZE size) override {
    if (!out || !cr) return FALSE;
    *out = new SRenderTargetCairo(cr, size);
    return TRUE;
  }
  BOOL CreateFont(IFont** out, const FontDesc& desc) override {
    if (!out) return FALSE;
    *out = new SFontPango(desc);
    return TRUE;
  }
  BOOL CreatePen(IPen** out, int style, COLORREF color, int width) override {
    if (!out) return FALSE;
    *out = new SPenCairo(style, color, width);
    return TRUE;
  }
  BOOL CreateBitmap(IBitmap** out) override {
    if (!out) return FALSE;
    *out = new SBitmapCairo();
    return TRUE;
  }
  // AddRef comes before Release, so setting the factory already held does not free it. The
  // reference is kept until the factory is replaced or this object is destroyed.
  void SetImgDecoderFactory(IImgDecoderFactory* decoder) override {
    if (decoder) decoder->AddRef();
    if (decoder_) decoder_->Release();
    decoder_ = decoder;
  }
  IImgDecoderFactory* GetImgDecoderFactory() const override { return decoder_; }

 private:
  IImgDecoderFactory* decoder_ = nullptr;
};

}  // namespace

BOOL CreateRenderFactory(IRenderFactory** out) {
  if (!out) return FALSE;
  *out = new SRenderFactoryCairo();
  return TRUE;
}

BOOL CreateImgDecoderFactory(IImgDecoderFactory** out) {
  if (!out) return FALSE;
  *out = new SImgDecoderFactoryMagick();
  return TRUE;
}

}  // namespace SOUI
