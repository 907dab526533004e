// Decoding a picture to enlarge from its bytes, the same way wherever it is
// read (picture information, the converter library).
#pragma once

#include <Magick++.h>

#include <string>

namespace pictureformat {

// Reads `bytes` into `image` with the coder their leading bytes name, and only
// as PNG, JPEG or BMP: other coders read further files or run programs. The
// text chunks of a PNG are passed over (never inflated), and a BMP header of
// a size no version has is refused as improper. A
// picture the library reads only with a corruption warning (a cut file) is
// unreadable, and so is one of which nothing was read. Throws
// std::runtime_error with the library's text, naming `path`; for a PNG the
// library lost the reason of, libpng's (cut file, bad checksum, declared
// size over the library's limits).
void DecodeEnlargeablePicture(Magick::Image& image, const Magick::Blob& bytes, const std::string& path);

}  // namespace pictureformat
