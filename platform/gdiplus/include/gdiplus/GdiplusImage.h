// Pictures: Image (one or more frames, the active one drawn and locked) and
// Bitmap (made from a file, from a stream or blank at a pixel format).
#pragma once

#include <cstdint>
#include <vector>

#include "gdiplus/GdiplusTypes.h"
#include "gdiplus/GlobalStream.h"

namespace Gdiplus {

class Graphics;
class TextureBrush;

class Image {
 public:
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  virtual ~Image();

  // The status of the last call that failed since the previous query; the query resets it to Ok.
  Status GetLastStatus();

  // Of the active frame.
  UINT GetWidth();
  UINT GetHeight();
  PixelFormat GetPixelFormat();

  UINT GetFrameDimensionsCount();
  Status GetFrameDimensionsList(GUID* dimensionIds, UINT count);
  // 0 for a dimension the picture does not have.
  UINT GetFrameCount(const GUID* dimensionId);
  Status SelectActiveFrame(const GUID* dimensionId, UINT frameIndex);

  // Bytes for the item and its value together; 0 when the picture has no such property.
  UINT GetPropertyItemSize(PROPID propId);
  // Fills `buffer` (at least GetPropertyItemSize bytes): the value follows the item.
  Status GetPropertyItem(PROPID propId, UINT size, PropertyItem* buffer);

 protected:
  friend class Graphics;
  friend class TextureBrush;

  // One frame: rows of width x 4 bytes, BGRA, top row first, in `format`.
  struct Frame {
    INT width = 0;
    INT height = 0;
    PixelFormat format = PixelFormat32bppARGB;
    std::vector<uint8_t> pixels;
  };

  Image() = default;
  Status SetStatus(Status status) {
    if (status != Ok) lastStatus_ = status;
    return status;
  }
  // Pictures are made only while the library runs.
  bool RequireStarted() {
    if (IsGdiplusStarted()) return true;
    SetStatus(GdiplusNotInitialized);
    return false;
  }
  // Decodes a whole picture; the status tells why not.
  Status Decode(const uint8_t* data, size_t size);
  Frame* ActiveFrame() { return active_ < frames_.size() ? &frames_[active_] : nullptr; }

  std::vector<Frame> frames_;
  GUID dimension_{};
  size_t active_ = 0;
  bool hasDelays_ = false;
  std::vector<LONG> delays_;
  Status lastStatus_ = Ok;
};

// This layer's own (the picture library reads headers lazily; this one
// decodes whole pictures): what a picture's header states, read without
// decoding its pixels. width and height are those of the first frame as it
// would be decoded; pixels counts every frame a Bitmap made from the bytes
// would hold. UnknownImageFormat for bytes that are no picture it reads
// (also one larger than the picture library reads at all).
struct PictureHeader {
  UINT width = 0;
  UINT height = 0;
  UINT frames = 0;
  uint64_t pixels = 0;
};
Status ReadPictureHeader(const void* data, size_t size, PictureHeader* header);

class Bitmap : public Image {
 public:
  explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  // Reads the stream from its position to its end; keeps a reference to it.
  explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  // Blank (all pixels 0) in one of the 32-bit formats.
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  ~Bitmap() override;

  static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE) {
    return new Bitmap(filename, useEmbeddedColorManagement);
  }
  static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE) {
    return new Bitmap(stream, useEmbeddedColorManagement);
  }

  // A copy of the rectangle (null: the whole frame) in a 32-bit format; with
  // ImageLockModeWrite the rows go back into the frame on UnlockBits. One lock at a time.
  Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedData);
  Status UnlockBits(BitmapData* lockedData);

 private:
  IStream* stream_ = nullptr;
  bool locked_ = false;
  Rect lockRect_;
  UINT lockFlags_ = 0;
  std::vector<uint8_t> lockBuffer_;
};

}  // namespace Gdiplus
