// Source pictures: only PNG, JPEG and BMP, told by their leading bytes, reach
// the decoder; damaged ones fail with the decoder's reason, naming the file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "W2xcTestSupport.h"

namespace w2xc_test {
namespace {

// A sound picture of `name` (its extension picks the encoder), as bytes.
std::string Encoded(const fs::path& dir, const std::string& name) {
  // The picture is 40 x 30 pixels with seed 5, written under `name` in `dir` and then read back as
  // raw bytes.
  WritePicture(dir / name, PatternPicture(40, 30, 5));
  return FileBytes(dir / name);
}

std::string BigEndian(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  // The chunk is laid out as length, type, data, then the CRC over type and data, so the chunk
  // itself passes its checksum.
  return BigEndian(static_cast<uint32_t>(data.size())) + typed + BigEndian(static_cast<uint32_t>(crc));
}

// A PNG whose header declares `width` x `height` pixels of RGB.
std::string DeclaredPng(uint32_t width, uint32_t height) {
  // Only the header's dimensions vary. Its CRC is correct, so a failure must come from the size
  // rather than the checksum.
  const std::string header = BigEndian(width) + BigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", std::string(100, '\0')) +
         Chunk("IEND", "");
}

struct SourceCase {
  const char* name;
  const char* file;
  // Builds the source file's contents and may write helper files into the test's directory.
  std::string (*bytes)(const fs::path& dir);
  const char* expect;  // in the error text, which also names the file
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class UnreadableSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(UnreadableSource, FailsBeforeTheNetworkWithTheDecodersReason) {
  const SourceCase& c = GetParam();
  TempDir dir;
  // A single 3 -> 3 layer is enough for the converter to load. The tests never expect it to run.
  WriteModelSet(dir.path(), {MakeLayer(3, 3, [](int o, int i, int, int) { return o == i ? 0.1f : 0.f; }, {0, 0, 0})});
  const fs::path source = dir / c.file;
  const std::string bytes = c.bytes(dir.path());
  std::ofstream(source, std::ios::binary) << bytes;
  // Noise level -1 with scale 2.0 below asks for scaling only.
  W2XConv* conv = OpenConverter(dir.path(), -1);

  EXPECT_NE(Convert(conv, dir / "out.png", source, -1, 2.0), 0);
  const std::string text = LastError(conv);
  EXPECT_NE(text.find(c.expect), std::string::npos) << text;
  // The decoder's own text, after our "cannot read picture '...': ", names the file too.
  const size_t reason = text.find("': ");
  ASSERT_NE(reason, std::string::npos) << text;
  EXPECT_NE(text.find(source.string(), reason), std::string::npos) << "the file is not named: " << text;
  // No output file and zero flops show that the failure came before the network ran and before
  // anything was written.
  EXPECT_FALSE(fs::exists(dir / "out.png"));
  EXPECT_EQ(conv->flops, 0);
  w2xconv_fini(conv);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, UnreadableSource,
    ::testing::Values(
        // Drawn as SVG it would pull another local picture into the result.
        SourceCase{"SvgNamedJpg", "a.jpg",
                   [](const fs::path& dir) {
                     WritePicture(dir / "other.png", PatternPicture(8, 8, 3));
                     return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"8\" height=\"8\"><image xlink:href=\"" +
                            (dir / "other.png").string() + "\" width=\"8\" height=\"8\"/></svg>";
                   },
                   "no decode delegate for this image format"},
        SourceCase{"DrawingCommands", "a.png",
                   [](const fs::path&) { return std::string("viewbox 0 0 8 8\nfill red rectangle 0 0 8 8\n"); },
                   "no decode delegate for this image format"},
        SourceCase{"ScriptXml", "a.bmp",
                   [](const fs::path&) { return std::string("<?xml version=\"1.0\"?><image><read filename=\"x\"/></image>"); },
                   "no decode delegate for this image format"},
        SourceCase{"GifIsNotConverted", "a.gif", [](const fs::path& dir) { return Encoded(dir, "real.gif"); },
                   "no decode delegate for this image format"},
        SourceCase{"CutJpeg", "a.jpg",
                   [](const fs::path& dir) {
                     const std::string full = Encoded(dir, "real.jpg");
                     // Keeping only the first half of the file drops the end of the JPEG.
                     return full.substr(0, full.size() / 2);
                   },
                   "Premature end of JPEG file"},
        SourceCase{"CutPng", "a.png",
                   [](const fs::path& dir) {
                     const std::string full = Encoded(dir, "real.png");
                     return full.substr(0, full.size() / 2);
                   },
                   "bytes; found"},
        SourceCase{"BadChecksumPng", "a.png",
                   [](const fs::path& dir) {
                     std::string full = Encoded(dir, "real.png");
                     // Byte 29 is the first byte of the IHDR CRC: 8 signature bytes, 4 length, 4
                     // type and 13 data bytes come before it. XOR with 0x5A changes it without
                     // changing the length.
                     full[29] = static_cast<char>(full[29] ^ 0x5A);  // inside the header's checksum
                     return full;
                   },
                   "CRC error"},
        SourceCase{"HugeDeclaredPng", "a.png", [](const fs::path&) { return DeclaredPng(100000, 100000); },
                   "exceeds user limit"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace w2xc_test
