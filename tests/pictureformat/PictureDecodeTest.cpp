// The one decoder of pictures to enlarge: text chunks of PNG files are never
// inflated, BMP headers of no existing size are refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <Magick++.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "pictureformat/PictureDecode.h"

namespace {

std::string Encoded(const char* format, int width, int height) {
  Magick::InitializeMagick(nullptr);
  Magick::Image image;
  image.size(Magick::Geometry(width, height));
  image.read("gradient:red-blue");
  image.type(Magick::TrueColorType);
  image.magick(format);
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

std::string BigEndian(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string Chunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return BigEndian(static_cast<uint32_t>(data.size())) + typed + BigEndian(static_cast<uint32_t>(crc));
}

std::string Deflated(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), 9);
  out.resize(size);
  return out;
}

// `png` with `chunks` put right after its header chunk.
std::string WithChunksAfterHeader(const std::string& png, const std::string& chunks) {
  const size_t afterHeader = 8 + 12 + 13;
  return png.substr(0, afterHeader) + chunks + png.substr(afterHeader);
}

Magick::Image Decode(const std::string& bytes, const std::string& path = "/pictures/in.png") {
  Magick::Image image;
  pictureformat::DecodeEnlargeablePicture(image, Magick::Blob(bytes.data(), bytes.size()), path);
  return image;
}

// A compressed text of 40 MB takes 40 KB in the file; inflating it cost time
// and memory out of all proportion to the picture, for text nothing uses.
TEST(PngText, TextChunksAreNeitherInflatedNorKept) {
  const std::string png = Encoded("PNG", 16, 8);
  const std::string text = Chunk("tEXt", std::string("Comment\0plain", 13)) +
                           Chunk("zTXt", std::string("Title\0\0", 7) + Deflated(std::string(40 << 20, 'A'))) +
                           Chunk("iTXt", std::string("Author\0\0\0\0\0someone", 17));
  Magick::Image image = Decode(WithChunksAfterHeader(png, text));
  EXPECT_EQ(image.columns(), 16u);
  EXPECT_EQ(image.rows(), 8u);
  for (const char* key : {"Comment", "Title", "Author"}) EXPECT_TRUE(image.attribute(key).empty()) << key;
  EXPECT_EQ(image.signature(), Decode(png).signature()) << "the pixels are those of the picture";
}

TEST(PngText, DamageAroundTextChunksStillFails) {
  const std::string png = Encoded("PNG", 16, 8);
  const std::string cases[] = {
      // Declares more bytes than the file holds.
      png.substr(0, 33) + BigEndian(1u << 30) + "zTXt" + "Title",
      // A text chunk where the header must be.
      png.substr(0, 8) + Chunk("tEXt", std::string("Comment\0x", 9)),
  };
  for (const std::string& bytes : cases) EXPECT_THROW(Decode(bytes), std::runtime_error);
}

struct BmpCase {
  uint32_t headerSize;
  bool readable;
};

// Every BMP header version has its own size; the picture library reads any
// other size below 40 as the 40-byte one.
TEST(BmpHeader, SizesOfNoHeaderVersionAreRefused) {
  const std::string bmp = Encoded("BMP3", 16, 8);
  ASSERT_EQ(static_cast<unsigned char>(bmp[14]), 40u);
  const BmpCase cases[] = {{0, false}, {1, false}, {11, false}, {13, false}, {39, false}, {41, false},
                           {100, false}, {0xFFFFFFFFu, false}, {40, true}};
  for (const BmpCase& c : cases) {
    SCOPED_TRACE(c.headerSize);
    std::string bytes = bmp;
    for (int i = 0; i < 4; ++i) bytes[14 + i] = static_cast<char>(c.headerSize >> (8 * i));
    if (c.readable) {
      EXPECT_EQ(Decode(bytes, "/pictures/in.bmp").columns(), 16u);
      continue;
    }
    try {
      Decode(bytes, "/pictures/in.bmp");
      ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("improper image header `/pictures/in.bmp'"), std::string::npos) << e.what();
    }
  }
  // The other versions the library writes.
  for (const char* format : {"BMP2", "BMP"}) EXPECT_EQ(Decode(Encoded(format, 16, 8), "/in.bmp").rows(), 8u) << format;
}

}  // namespace
