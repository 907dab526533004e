// An animated skin filled from a GIF (or any picture the picture library
// opens): from the UI package's "src", from a file or from bytes.
#pragma once

#include "controls/SSkinAni.h"

namespace Gdiplus {
class Bitmap;
}

namespace SOUI {

class SSkinGif : public SSkinAni {
  SOUI_CLASS_NAME_EX(SSkinGif, SSkinAni, L"gif", Skin)
 public:
  // "src" ("type:name", type gif when missing) loads the frames; it succeeds
  // whether or not anything loaded. The rest are the skin base's.
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  int LoadFile(LPCWSTR path) override;
  int LoadMemory(const void* bytes, size_t length) override;
  void LoadResource(LPCWSTR value);

 protected:
  // Every frame of the time dimension as a premultiplied picture, with the stored delays.
  void LoadFrames(Gdiplus::Bitmap* source);
};

}  // namespace SOUI
