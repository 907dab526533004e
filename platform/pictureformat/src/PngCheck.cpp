/*
 * Runs libpng over a PNG's bytes only to find out why it fails to read. It reads the header, every
 * row of every interlace pass, and the end, and returns the error text or an empty string when the
 * whole read succeeds. Reading, error and warning callbacks share one Reader. An error jumps back
 * to the setjmp, which skips the rest of the read.
 */
#include "PngCheck.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace pictureformat {
namespace {

// The in-memory source with its read position, the first fault, and the warnings gathered so far.
struct Reader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  std::string fault;
  std::string warnings;
};

void ReadData(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // The remaining bytes are compared without overflow because at never exceeds size. With size
  // 100, at 90 and length 16, the fault is "Expected 16 bytes; found 10 bytes".
  if (r->size - r->at < length) {
    r->fault = "Expected " + std::to_string(length) + " bytes; found " + std::to_string(r->size - r->at) +
               " bytes";
    // The fault is set before png_error, so OnError keeps this message instead of libpng's.
    png_error(png, r->fault.c_str());
  }
  std::copy_n(r->data + r->at, length, out);
  r->at += length;
}

// The error that stopped the read, with the warnings before it, which say
// what was wrong when the error is a general one ("Invalid IHDR data").
void OnError(png_structp png, png_const_charp message) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  // Only the first fault is kept, with any warnings appended in parentheses.
  if (r->fault.empty()) r->fault = message;
  if (!r->warnings.empty()) r->fault += " (" + r->warnings + ")";
  // This jumps back to the setjmp in PngFault and never returns to libpng.
  png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  if (!r->warnings.empty()) r->warnings += "; ";
  r->warnings += message;
}

}  // namespace

std::string PngFault(const uint8_t* data, size_t size, int maxWidth, int maxHeight) {
  Reader reader;
  reader.data = data;
  reader.size = size;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
  if (!png) return "out of memory";
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row;
  // setjmp returns 0 the first time and nonzero after an error jump, which skips the rest of the
  // read.
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &reader, ReadData);
    // A declared size above the caller's limits becomes an error.
    png_set_user_limits(png, static_cast<png_uint_32>(maxWidth), static_cast<png_uint_32>(maxHeight));
    png_read_info(png, info);
    // 1 for a picture that is not interlaced, more for an interlaced one, since each pass rereads
    // every row.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
  }
  // Frees both structures; when the info struct was never made, a null is passed for it.
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  // Empty when the read finished, since warnings alone are not returned.
  return reader.fault;
}

}  // namespace pictureformat
