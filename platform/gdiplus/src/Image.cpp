/*
 * Holds a decoded picture as frames of straight-alpha 32-bit pixels, with one frame delay per
 * frame and one frame dimension. SelectActiveFrame picks the frame that the size and format
 * getters, and Graphics, work on. Decode replaces all frames at once. The delays are given out as
 * a single property item whose value follows the item in the caller's buffer. Errors go through
 * SetStatus, and GetLastStatus reads and clears them.
 */
#include <cstring>

#include "PictureDecoder.h"
#include "gdiplus/GdiplusImage.h"

namespace Gdiplus {

// The header is reset before the other checks, so any failure after the null test leaves it
// zeroed.
Status ReadPictureHeader(const void* data, size_t size, PictureHeader* header) {
  if (!header) return InvalidParameter;
  *header = PictureHeader();
  if (!IsGdiplusStarted()) return GdiplusNotInitialized;
  return detail::PingPicture(static_cast<const uint8_t*>(data), size, *header);
}

Image::~Image() = default;

Status Image::GetLastStatus() {
  const Status s = lastStatus_;
  lastStatus_ = Ok;
  return s;
}

// On failure the earlier frames stay as they were; on success they are all replaced and the first
// frame becomes active.
Status Image::Decode(const uint8_t* data, size_t size) {
  detail::DecodedPicture picture;
  const Status s = detail::DecodePicture(data, size, picture);
  if (s != Ok) return s;
  dimension_ = picture.dimension;
  hasDelays_ = picture.hasDelays;
  frames_.clear();
  delays_.clear();
  for (detail::DecodedFrame& f : picture.frames) {
    // The decoder gives straight-alpha BGRA, which is stored as 32bppARGB.
    frames_.push_back(Frame{f.width, f.height, PixelFormat32bppARGB, std::move(f.bgra)});
    delays_.push_back(f.delay);
  }
  active_ = 0;
  return Ok;
}

UINT Image::GetWidth() {
  Frame* f = ActiveFrame();
  return f ? static_cast<UINT>(f->width) : 0;
}

UINT Image::GetHeight() {
  Frame* f = ActiveFrame();
  return f ? static_cast<UINT>(f->height) : 0;
}

PixelFormat Image::GetPixelFormat() {
  Frame* f = ActiveFrame();
  return f ? f->format : 0;
}

// There is at most one dimension, and none when no frames are loaded.
UINT Image::GetFrameDimensionsCount() { return frames_.empty() ? 0 : 1; }

Status Image::GetFrameDimensionsList(GUID* dimensionIds, UINT count) {
  // The count must equal GetFrameDimensionsCount exactly, so an image without frames always fails
  // here.
  if (!dimensionIds || count != GetFrameDimensionsCount() || count == 0) return SetStatus(InvalidParameter);
  dimensionIds[0] = dimension_;
  return Ok;
}

UINT Image::GetFrameCount(const GUID* dimensionId) {
  if (!dimensionId || *dimensionId != dimension_) {
    SetStatus(InvalidParameter);
    return 0;
  }
  return static_cast<UINT>(frames_.size());
}

Status Image::SelectActiveFrame(const GUID* dimensionId, UINT frameIndex) {
  if (!dimensionId || *dimensionId != dimension_ || frameIndex >= frames_.size()) return SetStatus(InvalidParameter);
  active_ = frameIndex;
  return Ok;
}

UINT Image::GetPropertyItemSize(PROPID propId) {
  if (propId != PropertyTagFrameDelay || !hasDelays_) {
    SetStatus(PropertyNotFound);
    return 0;
  }
  // The item is followed by one LONG per frame, so three frames need sizeof(PropertyItem) + 3 *
  // sizeof(LONG) bytes.
  return static_cast<UINT>(sizeof(PropertyItem) + delays_.size() * sizeof(LONG));
}

Status Image::GetPropertyItem(PROPID propId, UINT size, PropertyItem* buffer) {
  if (!buffer) return SetStatus(InvalidParameter);
  if (propId != PropertyTagFrameDelay || !hasDelays_) return SetStatus(PropertyNotFound);
  const size_t bytes = delays_.size() * sizeof(LONG);
  // The size must be exactly what GetPropertyItemSize reports.
  if (size != sizeof(PropertyItem) + bytes) return SetStatus(InvalidParameter);
  buffer->id = propId;
  buffer->length = static_cast<ULONG>(bytes);
  buffer->type = PropertyTagTypeLong;
  // The value points into the caller's buffer, just past the item.
  buffer->value = reinterpret_cast<char*>(buffer) + sizeof(PropertyItem);
  std::memcpy(buffer->value, delays_.data(), bytes);
  return Ok;
}

}  // namespace Gdiplus
