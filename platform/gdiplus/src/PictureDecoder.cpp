/*
 * Reads pictures with Magick++, always using the coder named by the sniffed signature. PingPicture
 * reads headers only, to report the first frame's size, the frame count and the pixel total.
 * DecodePicture reads the pixels and exports each frame as straight-alpha BGRA, composing a GIF's
 * frames onto its canvas first. Both read every frame of a GIF or TIFF and only the first frame of
 * any other format.
 */
#include "PictureDecoder.h"

#include <Magick++.h>

#include "pictureformat/PictureFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>

namespace Gdiplus::detail {
namespace {

bool ExportFrame(Magick::Image& image, DecodedFrame& out) {
  out.width = static_cast<int>(image.columns());
  out.height = static_cast<int>(image.rows());
  // A frame with no width or height fails, which fails the whole decode.
  if (out.width <= 0 || out.height <= 0) return false;
  out.bgra.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  image.write(0, 0, out.width, out.height, "BGRA", Magick::CharPixel, out.bgra.data());
  // Without an alpha channel the A bytes are forced to 255, so such frames come out opaque.
  if (!image.matte())
    for (size_t i = 3; i < out.bgra.size(); i += 4) out.bgra[i] = 255;
  return true;
}

// Only GIF and TIFF give every frame; the other formats their first.
bool DecodesEveryFrame(const char* format) { return std::strcmp(format, "GIF") == 0 || std::strcmp(format, "TIFF") == 0; }

}  // namespace

Status PingPicture(const uint8_t* data, size_t size, PictureHeader& out) {
  out = PictureHeader();
  const char* format = data && size ? pictureformat::SniffPictureFormat(data, size) : nullptr;
  if (!format) return UnknownImageFormat;
  const bool gif = std::strcmp(format, "GIF") == 0;
  MagickCore::ImageInfo* info = MagickCore::AcquireImageInfo();
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  // The sniffed coder and no other, as for decoding.
  MagickCore::CopyMagickString(info->magick, format, MaxTextExtent);
  MagickCore::CopyMagickString(info->filename, (std::string(format) + ":").c_str(), MaxTextExtent);
  info->affirm = MagickCore::MagickTrue;
  // Other formats are limited to scene 0, matching the single frame that DecodePicture reads.
  if (!DecodesEveryFrame(format)) {
    info->scene = 0;
    info->number_scenes = 1;
  }
  MagickCore::Image* frames = MagickCore::PingBlob(info, data, size, exception);
  for (MagickCore::Image* f = frames; f; f = MagickCore::GetNextImageInList(f)) {
    // A GIF's frames are composed on its whole canvas.
    const uint64_t w = gif ? std::max<uint64_t>(f->columns, f->page.width) : f->columns;
    const uint64_t h = gif ? std::max<uint64_t>(f->rows, f->page.height) : f->rows;
    if (out.frames == 0) {
      // The first frame sets the reported size, clamped to UINT32_MAX.
      out.width = static_cast<UINT>(std::min<uint64_t>(w, UINT32_MAX));
      out.height = static_cast<UINT>(std::min<uint64_t>(h, UINT32_MAX));
    }
    ++out.frames;
    // The pixel total is summed over every frame in 64 bits.
    out.pixels += w * h;
    if (!DecodesEveryFrame(format)) break;
  }
  if (frames) MagickCore::DestroyImageList(frames);
  MagickCore::DestroyExceptionInfo(exception);
  MagickCore::DestroyImageInfo(info);
  // Ok only when at least one frame of nonzero size was seen.
  return out.frames > 0 && out.width > 0 && out.height > 0 ? Ok : UnknownImageFormat;
}

Status DecodePicture(const uint8_t* data, size_t size, DecodedPicture& out) {
  out = DecodedPicture();
  const char* format = data && size ? pictureformat::SniffPictureFormat(data, size) : nullptr;
  if (!format) return UnknownImageFormat;
  const bool gif = std::strcmp(format, "GIF") == 0;
  // A GIF's frames are steps in time; every other format's frames are pages.
  out.dimension = gif ? FrameDimensionTime : FrameDimensionPage;
  out.hasDelays = gif;
  try {
    std::list<Magick::Image> frames;
    if (DecodesEveryFrame(format)) {
      // The sniffed signature is the one the library recognises these by.
      Magick::ReadOptions options;
      options.quiet(true);
      std::list<Magick::Image> raw;
      Magick::readImages(&raw, Magick::Blob(data, size), options);
      // Coalescing gives full-canvas frames. Delays are copied pairwise from the raw frames,
      // stopping at the shorter list.
      if (gif && !raw.empty()) {
        Magick::coalesceImages(&frames, raw.begin(), raw.end());
        auto f = frames.begin();
        for (auto r = raw.begin(); r != raw.end() && f != frames.end(); ++r, ++f) f->animationDelay(r->animationDelay());
      } else {
        frames.swap(raw);
      }
    } else {
      Magick::Image image;
      image.quiet(true);
      // The sniffed coder and scene 0 only, so exactly one frame is read.
      image.magick(format);
      image.subImage(0);
      image.subRange(1);
      image.read(Magick::Blob(data, size));
      frames.push_back(image);
    }
    for (Magick::Image& image : frames) {
      DecodedFrame frame;
      if (!ExportFrame(image, frame)) return UnknownImageFormat;
      frame.delay = gif ? static_cast<LONG>(image.animationDelay()) : 0;
      out.frames.push_back(std::move(frame));
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  } catch (const std::exception&) {
    out.frames.clear();
  }
  return out.frames.empty() ? UnknownImageFormat : Ok;
}

}  // namespace Gdiplus::detail
