// Our PNG encoder: what the picture library decodes from its files is exactly
// the pixels given, for every shape and level; the file's chunks are the
// expected ones; the data is one sound zlib stream however it was banded.
#include <gtest/gtest.h>
#include <zlib.h>

#include <Magick++.h>
#include <cstring>

#include "ParallelDeflate.h"
#include "PngEncoder.h"
#include "W2xcTestSupport.h"

namespace w2xc_test {
namespace {

// Smooth gradients above, noise below, so every row filter gets chosen.
Pixels8 MixedPicture(int width, int height, int channels) {
  Pixels8 p = PatternPicture(width, height, static_cast<unsigned>(width * 31 + height), channels);
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        p.data[(static_cast<size_t>(y) * width + x) * channels + c] = static_cast<uint8_t>(x * (c + 1) + y * (3 - c));
  return p;
}

struct Chunk {
  std::string type, data;
};

uint32_t BigEndianAt(const std::string& s, size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(s.data() + at);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// The file's chunks, each one's CRC checked.
std::vector<Chunk> Chunks(const std::string& file) {
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::vector<Chunk> chunks;
  // Each chunk has a 4-byte big-endian length, a 4-byte type, its data and a 4-byte CRC, so 12
  // bytes sit around the data; a chunk with 13 data bytes moves `at` on by 25.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = BigEndianAt(file, at);
    Chunk chunk{file.substr(at + 4, 4), file.substr(at + 8, length)};
    const std::string typed = chunk.type + chunk.data;
    // The CRC covers the type and the data but not the length, which is why the type is joined to
    // the data before crc32 runs.
    EXPECT_EQ(BigEndianAt(file, at + 8 + length),
              crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())))
        << chunk.type;
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

// Inflates a whole zlib stream, its check value included; fails on any fault.
std::string Inflate(const std::string& stream) {
  z_stream zs{};
  EXPECT_EQ(inflateInit(&zs), Z_OK);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  zs.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  int rc = Z_OK;
  char buffer[1 << 16];
  // The loop ends on anything but Z_OK, so a finished stream, a damaged one and one that stops
  // short all leave it. Only Z_STREAM_END passes the check below, and that status comes after zlib
  // has checked the trailer.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - zs.avail_out);
  }
  EXPECT_EQ(rc, Z_STREAM_END) << (zs.msg ? zs.msg : "");
  // Input left over after the stream's end means extra bytes followed it.
  EXPECT_EQ(zs.avail_in, 0u) << "bytes after the stream";
  inflateEnd(&zs);
  return out;
}

// The pieces are appended in order and hold nothing between them, so the result is the whole zlib
// stream only if DeflateInBands returns its pieces in stream order.
std::string Joined(const std::vector<w2xc::DeflatePiece>& pieces) {
  std::string out;
  for (const auto& p : pieces) out.append(reinterpret_cast<const char*>(p.bytes.get()), p.size);
  return out;
}

std::string Encode(const Pixels8& pic, int level) {
  return w2xc::EncodePng({pic.width, pic.height, pic.channels}, pic.data.data(), level, 8);
}

struct ShapeCase {
  int width, height, channels, level;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << (c.channels == 4 ? " RGBA" : " RGB") << " level " << c.level;
}

class PngShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PngShapes, DecodeToExactlyThePixelsGiven) {
  const ShapeCase& c = GetParam();
  const Pixels8 pic = MixedPicture(c.width, c.height, c.channels);
  const std::string file = Encode(pic, c.level);

  Magick::Image image;
  image.read(Magick::Blob(file.data(), file.size()));
  ASSERT_EQ(image.columns(), static_cast<size_t>(c.width));
  ASSERT_EQ(image.rows(), static_cast<size_t>(c.height));
  std::vector<uint8_t> decoded(pic.data.size());
  image.write(0, 0, c.width, c.height, c.channels == 4 ? "RGBA" : "RGB", Magick::CharPixel, decoded.data());
  EXPECT_TRUE(decoded == pic.data);
}

TEST_P(PngShapes, CarryTheColourChunksAndOneSoundStream) {
  const ShapeCase& c = GetParam();
  const Pixels8 pic = MixedPicture(c.width, c.height, c.channels);
  const std::vector<Chunk> chunks = Chunks(Encode(pic, c.level));
  // The smallest file the checks below accept is IHDR, sRGB, gAMA, cHRM, one IDAT and IEND.
  ASSERT_GE(chunks.size(), 6u);
  std::string header(8, '\0');
  // Width and height are built big-endian, most significant byte first: a width of 1201 gives the
  // bytes 0, 0, 4, 177.
  for (int k = 0; k < 4; ++k) {
    header[k] = char(c.width >> (24 - 8 * k));
    header[4 + k] = char(c.height >> (24 - 8 * k));
  }
  // Then comes bit depth 8 and PNG colour type 6 for RGBA or 2 for RGB, followed by zero
  // compression, filter and interlace methods.
  header += std::string{8, char(c.channels == 4 ? 6 : 2), 0, 0, 0};
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[0].data, header);
  EXPECT_EQ(chunks[1].type, "sRGB");
  EXPECT_EQ(chunks[1].data, std::string(1, '\0'));
  EXPECT_EQ(chunks[2].type, "gAMA");
  EXPECT_EQ(BigEndianAt(chunks[2].data, 0), 45455u);
  EXPECT_EQ(chunks[3].type, "cHRM");
  const uint32_t chrm[] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
  ASSERT_EQ(chunks[3].data.size(), sizeof chrm);
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(BigEndianAt(chunks[3].data, 4 * k), chrm[k]);
  EXPECT_EQ(chunks.back().type, "IEND");

  std::string stream;
  // Every chunk between cHRM and IEND must be IDAT. Their data is joined in order, because a
  // single zlib stream may be split over several IDAT chunks.
  for (size_t k = 4; k + 1 < chunks.size(); ++k) {
    EXPECT_EQ(chunks[k].type, "IDAT");
    stream += chunks[k].data;
  }
  const std::string rows = Inflate(stream);
  // Each inflated row is one filter-type byte followed by the row's pixels: a 7 x 3 RGB picture
  // gives 1 + 21 = 22 bytes a row, 66 in all.
  const size_t rowBytes = 1 + static_cast<size_t>(c.width) * c.channels;
  ASSERT_EQ(rows.size(), rowBytes * c.height);
  // PNG filter types run from 0 to 4, so any larger leading byte means the rows are misaligned or
  // wrongly filtered.
  for (int y = 0; y < c.height; ++y) EXPECT_LE(static_cast<unsigned char>(rows[rowBytes * y]), 4) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Shapes, PngShapes,
                         ::testing::Values(ShapeCase{1, 1, 3, 0}, ShapeCase{1, 1, 4, 9}, ShapeCase{7, 3, 3, 6},
                                           ShapeCase{13, 5, 4, 1}, ShapeCase{1, 900, 3, 9},
                                           ShapeCase{3, 700, 4, 0}, ShapeCase{901, 1, 4, 5},
                                           // Large enough for many bands on any thread count.
                                           ShapeCase{1201, 900, 3, 1}, ShapeCase{999, 700, 4, 7},
                                           ShapeCase{640, 480, 3, 0}));

// A random block over and over, so band boundaries cut through matches
// (periods under 32 KB) or fall between unrelated bytes.
std::string RepeatingData(size_t size, size_t period) {
  std::string block(period, '\0');
  unsigned state = 12345;
  for (char& ch : block) {
    // A fixed seed makes every run produce the same block, and the top byte of each state is the
    // byte kept.
    state = state * 1664525u + 1013904223u;
    ch = static_cast<char>(state >> 24);
  }
  std::string out;
  while (out.size() < size) out += block;
  out.resize(size);
  return out;
}

struct BandCase {
  size_t size, period;
  int level, threads;
  size_t band;
};

void PrintTo(const BandCase& c, std::ostream* os) {
  *os << c.size << " bytes, period " << c.period << ", level " << c.level << ", " << c.threads << " threads, bands of "
      << c.band;
}

class BandedDeflate : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandedDeflate, InflatesToTheInputWithItsCheckValue) {
  const BandCase& c = GetParam();
  const std::string data = RepeatingData(c.size, c.period);
  // The band size is passed twice, once for each value of the pair the function takes.
  const auto pieces = w2xc::DeflateInBands(reinterpret_cast<const unsigned char*>(data.data()), data.size(), c.level,
                                           c.threads, {c.band, c.band});
  const std::string stream = Joined(pieces);
  EXPECT_TRUE(Inflate(stream) == data);
  // The trailer is the check value of the whole input.
  ASSERT_GE(stream.size(), 6u);
  // zlib stores the Adler-32 trailer big-endian, so it is read the same way as the PNG fields.
  EXPECT_EQ(BigEndianAt(stream, stream.size() - 4),
            adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

INSTANTIATE_TEST_SUITE_P(Bands, BandedDeflate,
                         ::testing::Values(BandCase{0, 1, 6, 4, 1000}, BandCase{1, 1, 9, 4, 1000},
                                           BandCase{100000, 3000, 6, 4, 1000},
                                           BandCase{300000, 40000, 9, 8, 7000},
                                           BandCase{300000, 50000, 1, 3, 4096},
                                           BandCase{200000, 777, 0, 4, 5000},
                                           BandCase{3000000, 65536, 5, 8, 128 * 1024},
                                           BandCase{5000000, 100000, 6, 2, 1024 * 1024}));

// Each band starts from the bytes before it, so a block seen earlier costs
// little however small the bands are.
TEST(BandedDeflate, MatchesReachIntoThePreviousBand) {
  const std::string data = RepeatingData(1000000, 20000);
  const auto pieces =
      w2xc::DeflateInBands(reinterpret_cast<const unsigned char*>(data.data()), data.size(), 6, 4, {1000, 1000});
  // One million bytes in bands of 1000 give far more than 100 pieces.
  EXPECT_GT(pieces.size(), 100u);
  // Only the first 20000-byte block is random. Bands that started empty would find nothing to
  // match in 1000 random bytes and would come close to the full million; staying under 100000
  // shows that repeats are found in earlier bands.
  EXPECT_LT(Joined(pieces).size(), 100000u);
}

}  // namespace
}  // namespace w2xc_test
