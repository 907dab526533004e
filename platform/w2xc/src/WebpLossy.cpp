// Lossy WebP through libwebp, from rows straight into its picture.
#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "WebpArgbRows.h"
#include "WebpEncoder.h"

namespace w2xc {
namespace {

// Writer callback that libwebp calls with each piece of the encoded file as it is produced; it
// appends the piece to the std::string in custom_ptr and returns 1, which lets the encoder go on.
int AppendToString(const uint8_t* data, size_t size, const WebPPicture* picture) {
  static_cast<std::string*>(picture->custom_ptr)->append(reinterpret_cast<const char*>(data), size);
  return 1;
}

// Turns libwebp's error codes into messages; the two memory codes share one message, as do the two
// partition overflows, and any other code is reported by its number.
std::string EncoderError(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION: return "a WebP picture has 1 to 16383 pixels on a side";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW: return "the picture is too large for lossy WebP";
    case VP8_ENC_ERROR_FILE_TOO_BIG: return "the WebP file would exceed 4 GB";
    default: return "the WebP encoder failed (" + std::to_string(static_cast<int>(error)) + ")";
  }
}

}  // namespace

std::string EncodeLossyWebp(const WebpShape& shape, const WebpRowSource& rows, int quality,
                            const std::function<void(int y)>& rowsTaken) {
  // Sizes are checked here, before anything is allocated, so that the message names the size
  // given, e.g. "..., not 0x480".
  if (shape.width < 1 || shape.height < 1 || shape.width > kWebpLargestSide || shape.height > kWebpLargestSide)
    throw std::runtime_error(EncoderError(VP8_ENC_ERROR_BAD_DIMENSION) + ", not " + std::to_string(shape.width) +
                             "x" + std::to_string(shape.height));
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw std::runtime_error("the WebP encoder library does not match its headers");
  // Quality outside 0..100 is clamped rather than rejected: 150 encodes at 100 and -5 at 0.
  config.quality = static_cast<float>(std::clamp(quality, 0, 100));
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) throw std::runtime_error("the WebP encoder library does not match its headers");
  // Frees the picture's pixel buffer on every way out of this function, including the throws after
  // WebPPictureAlloc.
  std::unique_ptr<WebPPicture, void (*)(WebPPicture*)> owned(&picture, WebPPictureFree);
  picture.width = shape.width;
  picture.height = shape.height;
  // ARGB mode: one uint32_t per pixel and argb_stride of them per row, which is the layout
  // WebpArgbRows writes.
  picture.use_argb = 1;
  if (!WebPPictureAlloc(&picture)) throw std::runtime_error(EncoderError(picture.error_code));
  WebpArgbRows argbRows(shape, rows);
  for (int y = 0; y < shape.height; ++y) {
    // The row offset is widened to size_t before the multiply so that large pictures do not
    // overflow int.
    argbRows.Read(y, picture.argb + static_cast<size_t>(y) * picture.argb_stride);
    // Reports progress after every 64 rows and after the last row; a 100-row picture reports 64
    // and then 100.
    if (rowsTaken && (y % 64 == 63 || y + 1 == shape.height)) rowsTaken(y + 1);
  }
  std::string file;
  picture.writer = AppendToString;
  // The writer appends to `file` during WebPEncode, so `file` must outlive that call.
  picture.custom_ptr = &file;
  if (!WebPEncode(&config, &picture)) throw std::runtime_error(EncoderError(picture.error_code));
  return file;
}

}  // namespace w2xc
