#include "pictureformat/PictureDecode.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "PngCheck.h"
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

}  // namespace

void DecodeEnlargeablePicture(Magick::Image& image, const Magick::Blob& bytes, const std::string& path) {
  const auto* data = static_cast<const uint8_t*>(bytes.data());
  const char* format = SniffEnlargeableFormat(data, bytes.length());
  if (!format) throw std::runtime_error(NoDecoderText(data, bytes.length(), path));
  image.quiet(false);  // warnings are thrown too
  image.magick(format);
  try {
    image.read(bytes);
  } catch (const Magick::Warning& e) {
    if (const Magick::Exception* corrupt = CorruptionAmong(e))
      throw std::runtime_error(NameFileInLibraryText(corrupt->what(), path));
    // Other warnings (an odd colour profile) leave a good picture, unless
    // nothing was read at all ("No image was loaded.").
    if (image.columns() == 0 || image.rows() == 0) {
      const std::string reason = std::strcmp(format, "PNG") == 0
                                     ? PngFault(data, bytes.length(), SideLimit(MagickCore::WidthResource),
                                                SideLimit(MagickCore::HeightResource))
                                     : std::string();
      throw std::runtime_error(NameFileInLibraryText(reason.empty() ? e.what() : reason, path));
    }
  } catch (const Magick::Exception& e) {
    throw std::runtime_error(NameFileInLibraryText(e.what(), path));
  }
}

}  // namespace pictureformat
