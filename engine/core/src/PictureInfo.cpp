// Picture information and preview: reads a picture's size with Magick++,
// refuses oversized sources and writes the preview that the lists show.
#include "engine/PictureInfo.h"

#include <Magick++.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "atomicfile/WriteFileAtomically.h"
#include "engine/PictureItem.h"
#include "engine/WorkerMessages.h"
#include "foundation/MainWnd.h"
#include "foundation/StringConvert.h"
#include "foundation/TextConvert.h"
#include "foundation/ValueText.h"
#include "pictureformat/PictureDecode.h"
#include "soui/IBitmap.h"
#include "soui/SString.h"
#include "win32/files.h"

using SOUI::SStringW;

namespace {

// Files go through memory, so the picture library never interprets a name:
// brackets and percent signs in a path stay literal.
std::string OpenFailureText(const std::string& path, int err) {
  return "unable to open image `" + path + "': " + std::strerror(err);
}

Magick::Blob ReadFileBytes(const std::string& path) {
  // Only plain files are pictures; the bytes go straight into the blob's own
  // buffer, so a large picture is held once. (The blob frees NewAllocator
  // memory as an unsigned char array.)
  Magick::Blob blob;
  const bool read = ReadRegularFile(path.c_str(), [&blob](size_t size) {
    unsigned char* bytes = new unsigned char[size + 1];
    blob.updateNoCopy(bytes, size, Magick::Blob::NewAllocator);
    return static_cast<void*>(bytes);
  });
  if (!read) throw std::runtime_error(OpenFailureText(path, errno));
  return blob;
}

// The preview goes in under a temporary name and is renamed over the old
// one, so the list never decodes a half-written file.
void WriteFileBytes(const std::string& path, const Magick::Blob& blob) {
  const atomicfile::WriteResult result = atomicfile::WriteFileAtomically(path, blob.data(), blob.length());
  if (result.Failed()) throw std::runtime_error(OpenFailureText(path, result.error));
}

// The tip lives on this frame until the synchronous send has returned.
void SendTip(const SStringW& text) {
  SendMainWndMessage(WM_SHOW_TIP, reinterpret_cast<WPARAM>(text.c_str()), 0);
}

}  // namespace

void EnsurePictureLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

void FitThumbnailSize(uint32_t& width, uint32_t& height) {
  uint32_t pw = width;
  uint32_t ph = height;
  if (width >= kPreviewBoxWidth || height >= kPreviewBoxHeight) {
    double x = static_cast<double>(height) / static_cast<double>(width);
    if (height < width) {
      pw = kPreviewBoxWidth;
      ph = static_cast<uint32_t>(x * kPreviewBoxWidth);
      if (ph > kPreviewBoxHeight) {
        ph = kPreviewBoxHeight;
        pw = static_cast<uint32_t>(kPreviewBoxHeight / x);
      }
    } else {
      ph = kPreviewBoxHeight;
      pw = static_cast<uint32_t>(kPreviewBoxHeight / x);
      if (pw > kPreviewBoxWidth) pw = kPreviewBoxWidth;
    }
  }
  // Very tall or wide pictures would round down to nothing.
  width = pw < 1 ? 1 : pw;
  height = ph < 1 ? 1 : ph;
}

bool PictureItem::LoadInfo() {
  EnsurePictureLibrary();
  infoLoaded = false;
  Magick::Image image;
  size_t bytesRead = 0;
  try {
    const std::string source = WidePathToNative(sourcePath.c_str());
    const Magick::Blob bytes = ReadFileBytes(source);
    bytesRead = bytes.length();
    pictureformat::DecodeEnlargeablePicture(image, bytes, source);
  } catch (const std::exception& e) {
    SendTip(Utf82Unicode(e.what()).c_str());
    return false;
  } catch (...) {
    return false;
  }

  const uint32_t readWidth = static_cast<uint32_t>(image.columns());
  const uint32_t readHeight = static_cast<uint32_t>(image.rows());
  if (readWidth == 0 || readHeight == 0) return false;
  width = readWidth;
  height = readHeight;
  if (width > kPictureSizeLimit || height > kPictureSizeLimit) {
    SendTip(sourcePath + PICTURE_SIZE_LIMIT_TEXT);
    return false;
  }

  // Everything after the read is guarded the same way: a picture that cannot
  // be previewed counts as unreadable instead of ending the worker.
  PictureItem filled(*this);
  try {
    filled.aspectRatio = static_cast<double>(width) / static_cast<double>(height);
    // The size of the read: the library's own figure would leave out the text
    // chunks that the decoder passes over. A picture was read, so it is not 0.
    filled.fileSize = static_cast<int32_t>(bytesRead);
    FormatFileSize(filled.sizeText, filled.fileSize);

    uint32_t pw = width;
    uint32_t ph = height;
    FitThumbnailSize(pw, ph);
    image.resize(Magick::Geometry(pw, ph));
    // The format follows the preview's extension, which is the source's.
    image.magick(SStringW2Utf8(extension));
    // Nothing but pixels: the preview is decoded again whenever its row is.
    image.defineValue("png", "exclude-chunk", "tEXt,zTXt,iTXt");
    Magick::Blob preview;
    image.write(&preview);
    WriteFileBytes(WidePathToNative(previewPath.c_str()), preview);
    filled.previewScale = static_cast<double>(width) / static_cast<double>(pw);

    SOUI::IBitmap* bitmap = SOUI::LoadBitmapFromFile(previewPath);
    if (!bitmap) throw std::runtime_error("unable to read image data `" + SStringW2Utf8(previewPath) + "'");
    filled.previewBitmap.Attach(bitmap);
  } catch (const std::exception& e) {
    SendTip(Utf82Unicode(e.what()).c_str());
    return false;
  } catch (...) {
    return false;
  }
  filled.infoLoaded = true;
  *this = filled;
  return true;
}
