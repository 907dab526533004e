#include "pictureformat/PictureDecode.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "PngCheck.h"
#include "PngText.h"
#include "pictureformat/PictureFormat.h"

namespace pictureformat {
namespace {

// The corruption warning among a read's warnings (the one thrown is the most
// severe, and a coder's remark outranks a corruption warning).
const Magick::Exception* CorruptionAmong(const Magick::Exception& thrown) {
  for (const Magick::Exception* e = &thrown; e; e = e->nested())
    if (dynamic_cast<const Magick::WarningCorruptImage*>(e)) return e;
  return nullptr;
}

// A side limit of the library's policy, as an int.
int SideLimit(MagickCore::ResourceType type) {
  return static_cast<int>(std::min<MagickCore::MagickSizeType>(MagickCore::GetMagickResourceLimit(type), 1u << 30));
}

// The sizes of the BMP header versions: 12 and 64 (OS/2), 16 (OS/2, short),
// 40, 52, 56, 108 and 124. The picture library reads other sizes below 40 as
// the 40-byte header.
bool KnownBmpHeaderSize(const uint8_t* data, size_t size) {
  constexpr size_t kSizeAt = 14;
  if (size < kSizeAt + 4) return true;  // too short: the library says so
  const uint32_t header = uint32_t(data[kSizeAt]) | uint32_t(data[kSizeAt + 1]) << 8 |
                          uint32_t(data[kSizeAt + 2]) << 16 | uint32_t(data[kSizeAt + 3]) << 24;
  for (uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u})
    if (header == known) return true;
  return false;
}

}  // namespace

void DecodeEnlargeablePicture(Magick::Image& image, const Magick::Blob& bytes, const std::string& path) {
  const auto* data = static_cast<const uint8_t*>(bytes.data());
  const char* format = SniffEnlargeableFormat(data, bytes.length());
  if (!format) throw std::runtime_error(NoDecoderText(data, bytes.length(), path));
  if (std::strcmp(format, "BMP") == 0 && !KnownBmpHeaderSize(data, bytes.length()))
    throw std::runtime_error(NameFileInLibraryText("improper image header `'", path));
  std::string withoutText;
  const bool png = std::strcmp(format, "PNG") == 0;
  const Magick::Blob input = png && WithoutTextChunks(data, bytes.length(), withoutText)
                                 ? Magick::Blob(withoutText.data(), withoutText.size())
                                 : bytes;
  withoutText = std::string();
  image.quiet(false);  // warnings are thrown too
  image.magick(format);
  try {
    image.read(input);
  } catch (const Magick::Warning& e) {
    if (const Magick::Exception* corrupt = CorruptionAmong(e))
      throw std::runtime_error(NameFileInLibraryText(corrupt->what(), path));
    // Other warnings (an odd colour profile) leave a good picture, unless
    // nothing was read at all ("No image was loaded.").
    if (image.columns() == 0 || image.rows() == 0) {
      const std::string reason = png ? PngFault(static_cast<const uint8_t*>(input.data()), input.length(),
                                                SideLimit(MagickCore::WidthResource),
                                                SideLimit(MagickCore::HeightResource))
                                     : std::string();
      throw std::runtime_error(NameFileInLibraryText(reason.empty() ? e.what() : reason, path));
    }
  } catch (const Magick::Exception& e) {
    throw std::runtime_error(NameFileInLibraryText(e.what(), path));
  }
}

}  // namespace pictureformat
