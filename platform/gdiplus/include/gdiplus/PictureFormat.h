// The picture formats we decode, told by their leading bytes. Outside bytes
// never get to choose any other ImageMagick coder (some read other files or
// run programs).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gdiplus {

// "PNG", "JPEG", "GIF", "BMP", "TIFF" or "ICO"; null for anything else.
const char* SniffPictureFormat(const uint8_t* data, size_t size);

}  // namespace Gdiplus
