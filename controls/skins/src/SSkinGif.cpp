/*
 * Fills the frame table from picture bytes. A package resource is read into a buffer and, like any
 * memory block, copied into a global-memory stream, while a file is opened directly. Both decoded
 * pictures go through LoadFrames. LoadFrames sizes the table from the first frame dimension,
 * copies the stored delays, and renders each time frame into a premultiplied 32-bit picture for
 * the toolkit.
 */
#include "controls/SSkinGif.h"

#include <cstring>
#include <string>
#include <vector>

#include "gdiplus/gdiplus.h"
#include "soui/SApp.h"
#include "soui/SAttrParse.h"

namespace SOUI {

HRESULT SSkinGif::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"src")) {
    LoadResource(value);
    // The after-attribute step gets S_OK even when nothing loaded; only the frame count shows the
    // outcome.
    return AfterAttribute(name, value, loading, S_OK);
  }
  return SSkinAni::SetAttribute(name, value, loading);
}

void SSkinGif::LoadResource(LPCWSTR value) {
  SApplication* app = SApplication::getSingletonPtr();
  if (!app || !value) return;
  std::wstring type, name;
  SplitResName(value, L"gif", type, name);
  const SResProviderMgr& res = app->GetResProviderMgr();
  const size_t size = res.GetRawBufferSize(type.c_str(), name.c_str());
  // A size of 0 returns before the table is reset, so any frames loaded earlier stay.
  if (size == 0) return;
  std::vector<unsigned char> buffer(size);
  if (!res.GetRawBuffer(type.c_str(), name.c_str(), buffer.data(), size)) return;
  LoadMemory(buffer.data(), size);
}

int SSkinGif::LoadFile(LPCWSTR path) {
  Gdiplus::Bitmap source(path);
  if (source.GetLastStatus() != Gdiplus::Ok) return 0;
  LoadFrames(&source);
  return frameCount_;
}

int SSkinGif::LoadMemory(const void* bytes, size_t length) {
  if (!bytes && length) return 0;
  HGLOBAL mem = GlobalAlloc(GMEM_FIXED, length);
  if (!mem) return 0;
  if (length) std::memcpy(mem, bytes, length);
  IStream* stream = nullptr;
  // With TRUE the stream frees the memory on its last release, so the memory is freed by hand only
  // when the stream cannot be made.
  if (FAILED(CreateStreamOnHGlobal(mem, TRUE, &stream))) {
    GlobalFree(mem);
    return 0;
  }
  Gdiplus::Bitmap* source = Gdiplus::Bitmap::FromStream(stream);
  if (!source || source->GetLastStatus() != Gdiplus::Ok) {
    delete source;
    stream->Release();
    return 0;
  }
  LoadFrames(source);
  delete source;
  stream->Release();
  return frameCount_;
}

void SSkinGif::LoadFrames(Gdiplus::Bitmap* source) {
  using namespace Gdiplus;
  const UINT dims = source->GetFrameDimensionsCount();
  std::vector<GUID> ids(dims);
  if (dims) source->GetFrameDimensionsList(ids.data(), dims);
  // Only the first dimension counts frames; a picture with no dimensions gets an empty table.
  const int count = dims ? static_cast<int>(source->GetFrameCount(&ids[0])) : 0;
  ResetFrames(count);

  if (const UINT size = source->GetPropertyItemSize(PropertyTagFrameDelay)) {
    std::vector<unsigned char> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (source->GetPropertyItem(PropertyTagFrameDelay, size, item) == Ok) {
      // Delays fill only the frames the tag covers: 5 frames with 3 stored delays leave frames 3
      // and 4 at 0.
      const int stored = static_cast<int>(item->length / sizeof(LONG));
      const auto* delays = static_cast<const LONG*>(item->value);
      for (int i = 0; i < count && i < stored; ++i) frames_[i].delay = delays[i];
    }
  }

  SApplication* app = SApplication::getSingletonPtr();
  IRenderFactory* rf = app ? app->GetRenderFactory() : nullptr;
  for (int i = 0; i < count; ++i) {
    // A frame whose picture cannot be made stays empty and draws nothing.
    if (!rf || !rf->CreateBitmap(&frames_[i].bitmap)) continue;
    // Drawing the chosen frame into a fresh premultiplied picture gives the toolkit bitmap 32-bit
    // PARGB bits whatever the source's own format.
    source->SelectActiveFrame(&FrameDimensionTime, static_cast<UINT>(i));
    const INT w = static_cast<INT>(source->GetWidth()), h = static_cast<INT>(source->GetHeight());
    Bitmap frame(w, h, PixelFormat32bppPARGB);
    Graphics g(&frame);
    g.DrawImage(source, 0, 0);
    Rect all(0, 0, w, h);
    BitmapData data;
    if (frame.LockBits(&all, ImageLockModeRead, PixelFormat32bppPARGB, &data) == Ok) {
      // The bits are handed over while still locked, before UnlockBits.
      frames_[i].bitmap->Init(w, h, data.Scan0);
      frame.UnlockBits(&data);
    }
  }
}

}  // namespace SOUI
