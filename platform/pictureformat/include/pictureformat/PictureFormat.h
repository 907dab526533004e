// The picture formats we decode, told by their leading bytes. Outside bytes
// never get to choose any other ImageMagick coder (some read other files or
// run programs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pictureformat {

// "PNG", "JPEG", "GIF", "BMP", "TIFF" or "ICO"; null for anything else.
const char* SniffPictureFormat(const uint8_t* data, size_t size);

// The formats a picture is enlarged from: "PNG", "JPEG" or "BMP"; null for
// anything else. Hand the result to the library as the coder to use.
const char* SniffEnlargeableFormat(const uint8_t* data, size_t size);

// The text the picture library gives for bytes it has no decoder for, naming
// the file: "no decode delegate for this image format `SVG' @ /path". The
// format is the library's own name for the bytes (found without decoding
// them), empty when it knows none.
std::string NoDecoderText(const uint8_t* data, size_t size, const std::string& path);

// A library text from a read out of memory leaves the file's name empty
// ("... `' @ ..."): puts `path` there, or after the text when it has no place
// for a name.
std::string NameFileInLibraryText(const std::string& text, const std::string& path);

}  // namespace pictureformat
