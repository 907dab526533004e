#include "PictureDecoder.h"

#include <Magick++.h>

#include "pictureformat/PictureFormat.h"

#include <cstring>
#include <list>

namespace Gdiplus::detail {
namespace {

bool ExportFrame(Magick::Image& image, DecodedFrame& out) {
  out.width = static_cast<int>(image.columns());
  out.height = static_cast<int>(image.rows());
  if (out.width <= 0 || out.height <= 0) return false;
  out.bgra.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  image.write(0, 0, out.width, out.height, "BGRA", Magick::CharPixel, out.bgra.data());
  if (!image.matte())
    for (size_t i = 3; i < out.bgra.size(); i += 4) out.bgra[i] = 255;
  return true;
}

}  // namespace

Status DecodePicture(const uint8_t* data, size_t size, DecodedPicture& out) {
  out = DecodedPicture();
  const char* format = data && size ? pictureformat::SniffPictureFormat(data, size) : nullptr;
  if (!format) return UnknownImageFormat;
  const bool gif = std::strcmp(format, "GIF") == 0;
  const bool pages = std::strcmp(format, "TIFF") == 0;
  out.dimension = gif ? FrameDimensionTime : FrameDimensionPage;
  out.hasDelays = gif;
  try {
    std::list<Magick::Image> frames;
    if (gif || pages) {
      // The sniffed signature is the one the library recognises these by.
      Magick::ReadOptions options;
      options.quiet(true);
      std::list<Magick::Image> raw;
      Magick::readImages(&raw, Magick::Blob(data, size), options);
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
