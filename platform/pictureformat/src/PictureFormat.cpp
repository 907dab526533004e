/*
 * Picks picture formats by signature and builds the picture library's error texts with a file name
 * inserted, without decoding the bytes.
 */
#include "pictureformat/PictureFormat.h"

#include <Magick++.h>

#include <cstring>
#include <mutex>

namespace pictureformat {

const char* SniffPictureFormat(const uint8_t* p, size_t n) {
  if (!p) return nullptr;
  auto starts = [&](const char* sig, size_t len) { return n >= len && std::memcmp(p, sig, len) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "PNG";
  if (starts("\xff\xd8\xff", 3)) return "JPEG";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "GIF";
  if (starts("BM", 2)) return "BMP";
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return "TIFF";
  if (starts("\0\0\1\0", 4)) return "ICO";
  return nullptr;
}

// The enlargeable formats are the sniffed ones limited to PNG, JPEG or BMP.
const char* SniffEnlargeableFormat(const uint8_t* p, size_t n) {
  const char* format = SniffPictureFormat(p, n);
  if (!format) return nullptr;
  for (const char* allowed : {"PNG", "JPEG", "BMP"})
    if (std::strcmp(format, allowed) == 0) return format;
  return nullptr;
}

std::string NoDecoderText(const uint8_t* p, size_t n, const std::string& path) {
  // The library is initialized once before its signature lookup is used.
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
  // The library only compares signatures here; no coder reads the bytes.
  char name[MaxTextExtent] = {};
  // With no data or no match the name is empty, so the text reads "format `'".
  if (!p || n == 0 || !MagickCore::GetImageMagick(p, n, name)) name[0] = '\0';
  return std::string("no decode delegate for this image format `") + name + "' @ " + path;
}

// For "improper image header `'" and "/a.bmp" the path goes between the backtick and the quote,
// giving "improper image header `/a.bmp'". Text with no slot gets " `/a.bmp'" appended.
std::string NameFileInLibraryText(const std::string& text, const std::string& path) {
  std::string named = text;
  const size_t slot = named.find("`'");
  if (slot != std::string::npos) return named.insert(slot + 1, path);
  return named + " `" + path + "'";
}

}  // namespace pictureformat
