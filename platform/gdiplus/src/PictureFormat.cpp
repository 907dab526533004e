/*
 * Names a picture format from its leading signature bytes, with the first match winning, and
 * returns null for a null pointer or for bytes that match no signature.
 */
#include "gdiplus/PictureFormat.h"

#include <cstring>

namespace Gdiplus {

const char* SniffPictureFormat(const uint8_t* p, size_t n) {
  if (!p) return nullptr;
  // The length is checked before memcmp, so a short buffer is never read past n.
  auto starts = [&](const char* sig, size_t len) { return n >= len && std::memcmp(p, sig, len) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "PNG";
  if (starts("\xff\xd8\xff", 3)) return "JPEG";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "GIF";
  if (starts("BM", 2)) return "BMP";
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return "TIFF";
  if (starts("\0\0\1\0", 4)) return "ICO";
  return nullptr;
}

}  // namespace Gdiplus
