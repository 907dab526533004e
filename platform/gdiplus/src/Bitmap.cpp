/*
 * Builds pictures from a file, a stream or blank pixels, and lends out rectangles of the active
 * frame for reading or writing. A constructor that fails only sets the status and leaves no
 * frames, so later calls find no active frame. LockBits copies the rectangle into a private buffer
 * in the caller's format. UnlockBits copies it back when writing was asked for, and only one lock
 * may be open at a time.
 */
#include <climits>
#include <cstring>
#include <new>

#include "PixelRows.h"
#include "gdiplus/GdiplusImage.h"
#include "win32/files.h"

namespace Gdiplus {
namespace {

bool ReadStreamBytes(IStream* stream, std::vector<uint8_t>& out) {
  uint8_t chunk[64 * 1024];
  for (;;) {
    ULONG got = 0;
    if (FAILED(stream->Read(chunk, sizeof(chunk), &got))) return false;
    out.insert(out.end(), chunk, chunk + got);
    // A short read ends the loop; the S_FALSE that a stream returns at its end does not count as
    // FAILED.
    if (got < sizeof(chunk)) return true;
  }
}

}  // namespace

Bitmap::Bitmap(const WCHAR* filename, BOOL) {
  if (!RequireStarted()) return;
  std::vector<uint8_t> bytes;
  // A null name and an unreadable file both report Win32Error.
  if (!filename || !ReadRegularFile(WidePathToNative(filename).c_str(), bytes)) {
    SetStatus(Win32Error);
    return;
  }
  SetStatus(Decode(bytes.data(), bytes.size()));
}

Bitmap::Bitmap(IStream* stream, BOOL) {
  if (!RequireStarted()) return;
  std::vector<uint8_t> bytes;
  if (!stream || !ReadStreamBytes(stream, bytes)) {
    SetStatus(InvalidParameter);
    return;
  }
  const Status s = Decode(bytes.data(), bytes.size());
  if (s != Ok) {
    SetStatus(s);
    return;
  }
  // The stream is kept, with its own reference, only after a successful decode; the destructor
  // drops that reference.
  stream_ = stream;
  stream_->AddRef();
}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  if (!RequireStarted()) return;
  // Strides and row offsets are INT: a bitmap of more bytes than INT holds
  // cannot be locked or drawn, so it is refused before anything is allocated.
  const uint64_t bytes = width > 0 && height > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 : 0;
  if (bytes == 0 || bytes > static_cast<uint64_t>(INT_MAX) || !detail::IsSupported32bpp(format)) {
    SetStatus(InvalidParameter);
    return;
  }
  Frame f{width, height, format, {}};
  try {
    f.pixels.assign(static_cast<size_t>(bytes), 0);
    frames_.push_back(std::move(f));
  } catch (const std::bad_alloc&) {
    SetStatus(OutOfMemory);
    return;
  }
  dimension_ = FrameDimensionPage;
}

Bitmap::~Bitmap() {
  if (stream_) stream_->Release();
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedData) {
  Frame* f = ActiveFrame();
  if (!f || !lockedData || !detail::IsSupported32bpp(format)) return SetStatus(InvalidParameter);
  if (locked_) return SetStatus(WrongState);
  const Rect r = rect ? *rect : Rect(0, 0, f->width, f->height);
  // Written as X > width - Width so that X + Width cannot overflow; for example, frame width 100
  // with X 90 and Width 20 is refused.
  if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X > f->width - r.Width || r.Y > f->height - r.Height)
    return SetStatus(InvalidParameter);
  const size_t rowBytes = static_cast<size_t>(r.Width) * 4;
  try {
    lockBuffer_.assign(rowBytes * r.Height, 0);
  } catch (const std::bad_alloc&) {
    return SetStatus(OutOfMemory);
  }
  // Without the read flag, the buffer the caller gets is all zeros, not the frame's pixels.
  if (flags & ImageLockModeRead) {
    for (INT y = 0; y < r.Height; ++y) {
      const uint8_t* src = f->pixels.data() + (static_cast<size_t>(r.Y + y) * f->width + r.X) * 4;
      detail::ConvertRow(src, f->format, lockBuffer_.data() + y * rowBytes, format, r.Width);
    }
  }
  locked_ = true;
  lockRect_ = r;
  lockFlags_ = flags;
  lockedData->Width = static_cast<UINT>(r.Width);
  lockedData->Height = static_cast<UINT>(r.Height);
  lockedData->Stride = static_cast<INT>(rowBytes);
  lockedData->PixelFormat = format;
  lockedData->Scan0 = lockBuffer_.data();
  lockedData->Reserved = 0;
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* lockedData) {
  Frame* f = ActiveFrame();
  if (!lockedData || !f) return SetStatus(InvalidParameter);
  // Only the Scan0 that this lock handed out is accepted.
  if (!locked_ || lockedData->Scan0 != lockBuffer_.data()) return SetStatus(WrongState);
  if (lockFlags_ & ImageLockModeWrite) {
    const size_t rowBytes = static_cast<size_t>(lockRect_.Width) * 4;
    for (INT y = 0; y < lockRect_.Height; ++y) {
      uint8_t* dst = f->pixels.data() + (static_cast<size_t>(lockRect_.Y + y) * f->width + lockRect_.X) * 4;
      // Rows convert from the format given at lock time back into the frame's own format.
      detail::ConvertRow(lockBuffer_.data() + y * rowBytes, lockedData->PixelFormat, dst, f->format, lockRect_.Width);
    }
  }
  locked_ = false;
  lockBuffer_.clear();
  // The buffer's memory is given back between locks.
  lockBuffer_.shrink_to_fit();
  lockedData->Scan0 = nullptr;
  return Ok;
}

}  // namespace Gdiplus
