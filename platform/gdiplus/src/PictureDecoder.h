// Whole pictures from bytes: every frame at the picture's full size, with
// the delays an animation stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdiplus/GdiplusImage.h"

namespace Gdiplus::detail {

struct DecodedFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;  // straight alpha, rows of width x 4 bytes
  LONG delay = 0;             // hundredths of a second
};

struct DecodedPicture {
  GUID dimension{};
  bool hasDelays = false;  // an animation (GIF)
  std::vector<DecodedFrame> frames;
};

// PNG, JPEG, BMP, GIF, TIFF and ICO only: other bytes never reach a coder
// that reads further files or runs programs. A GIF's frames are composed as
// they show (each drawn over what the earlier ones left).
Status DecodePicture(const uint8_t* data, size_t size, DecodedPicture& out);

// The frames DecodePicture would give, with their sizes, read by the picture
// library's ping (headers only, no pixels).
Status PingPicture(const uint8_t* data, size_t size, PictureHeader& out);

}  // namespace Gdiplus::detail
