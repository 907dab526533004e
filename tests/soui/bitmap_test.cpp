/*
 * Checks the bitmap object: Init with given bits or with none, writing through LockPixelBits,
 * decoding PNG, JPEG, BMP and the first GIF frame into premultiplied BGRA, and refusing missing,
 * truncated or non-picture input. Sample files come from tests/soui/data under the source folder.
 * Pixels are read through PixelAt, which steps rows by Stride and pixels by four bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "soui/IBitmap.h"

using namespace SOUI;
namespace fs = std::filesystem;

namespace {

std::wstring DataPath(const char* name) {
  fs::path p = fs::path(LUMIVEX_SOURCE_DIR) / "tests/soui/data" / name;
  return p.wstring();
}

// Premultiplied BGRA of the pixel at (x, y).
std::vector<int> PixelAt(IBitmap* bmp, int x, int y) {
  // For example, (1, 1) in a 2-pixel-wide bitmap with stride 8 starts at byte 8 + 4 = 12.
  auto* p = static_cast<const uint8_t*>(bmp->GetPixelBits()) + y * bmp->Stride() + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

using Pixel = std::vector<int>;

}  // namespace

TEST(Bitmap, InitCopiesRowsAndStartsTransparentWithoutBits) {
  SAutoRefPtr<IBitmap> bmp;
  bmp.Attach(CreateBitmapObject());
  // Six 32-bit values fill 3×2 pixels. The stride of 12 is 3 × 4 bytes, and memcmp over all 24
  // bytes checks that the rows were copied unchanged and in order.
  const uint32_t rows[6] = {0xff0000ff, 0x80000080, 0, 1, 2, 3};
  ASSERT_EQ(S_OK, bmp->Init(3, 2, rows));
  EXPECT_EQ(3u, bmp->Width());
  EXPECT_EQ(2u, bmp->Height());
  EXPECT_EQ(12, bmp->Stride());
  EXPECT_EQ(0, std::memcmp(rows, bmp->GetPixelBits(), sizeof rows));

  ASSERT_EQ(S_OK, bmp->Init(2, 2, nullptr));
  EXPECT_EQ((Pixel{0, 0, 0, 0}), PixelAt(bmp, 1, 1));
  auto* bits = static_cast<uint8_t*>(bmp->LockPixelBits());
  // Offset 4 starts pixel (1, 0), and +3 is its alpha byte in BGRA order.
  bits[4 + 3] = 255;
  bmp->UnlockPixelBits(bits);
  EXPECT_EQ((Pixel{0, 0, 0, 255}), PixelAt(bmp, 1, 0));
}

TEST(Bitmap, DecodesPngWithPremultipliedAlpha) {
  SAutoRefPtr<IBitmap> bmp;
  bmp.Attach(LoadBitmapFromFile(DataPath("bitmap_rgba.png").c_str()));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(4, bmp->Size().cx);
  EXPECT_EQ(2, bmp->Size().cy);
  EXPECT_EQ((Pixel{0, 0, 255, 255}), PixelAt(bmp, 0, 0));  // red
  EXPECT_EQ((Pixel{0, 255, 0, 255}), PixelAt(bmp, 1, 0));  // green
  EXPECT_EQ((Pixel{255, 0, 0, 255}), PixelAt(bmp, 2, 0));  // blue
  // White at alpha 128, premultiplied: 255 × 128 / 255 gives 128 in each colour channel.
  EXPECT_EQ((Pixel{128, 128, 128, 128}), PixelAt(bmp, 3, 0));  // half white
  EXPECT_EQ((Pixel{0, 0, 0, 0}), PixelAt(bmp, 3, 1));
}

TEST(Bitmap, DecodesJpegBmpAndFirstGifFrame) {
  struct Case {
    const char* file;
    int w, h;
    Pixel bgra;
    int tolerance;
  } cases[] = {
      {"bitmap_solid.jpg", 5, 3, {50, 100, 200, 255}, 3},
      {"bitmap_solid.bmp", 5, 3, {30, 20, 10, 255}, 0},
      {"bitmap_two.gif", 6, 4, {0, 0, 255, 255}, 0},  // first frame is red
  };
  // Only the bottom-right pixel is compared; JPEG is lossy, so its channels may differ by up to 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SAutoRefPtr<IBitmap> bmp;
    bmp.Attach(LoadBitmapFromFile(DataPath(c.file).c_str()));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(c.w, static_cast<int>(bmp->Width()));
    EXPECT_EQ(c.h, static_cast<int>(bmp->Height()));
    Pixel got = PixelAt(bmp, c.w - 1, c.h - 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c.bgra[i], got[i], c.tolerance) << i;
  }
}

TEST(Bitmap, FileNamesArePatternFreeAndBadDataFails) {
  TempDir temp;
  const fs::path dir = temp.path();
  // The name holds brackets, a format sequence and a non-ASCII character, so it must reach the
  // file system literally.
  fs::path odd = dir / fs::path(u8"pic[0] %d 图.png");
  fs::copy_file(fs::path(DataPath("bitmap_rgba.png")), odd, fs::copy_options::overwrite_existing);
  const std::wstring wide = dir.wstring() + L"/pic[0] %d 图.png";
  SAutoRefPtr<IBitmap> bmp;
  bmp.Attach(LoadBitmapFromFile(wide.c_str()));
  EXPECT_TRUE(bmp);

  EXPECT_EQ(nullptr, LoadBitmapFromFile((dir / "missing.png").wstring().c_str()));
  const char text[] = "not a picture at all";
  EXPECT_EQ(nullptr, LoadBitmapFromMemory(text, sizeof text));
  // A script for a vector coder is refused, not interpreted.
  const char svg[] = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
  EXPECT_EQ(nullptr, LoadBitmapFromMemory(svg, sizeof svg));
  // A truncated PNG fails cleanly.
  std::ifstream in(fs::path(DataPath("bitmap_rgba.png")), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // Only the first 20 bytes of a valid PNG are passed.
  EXPECT_EQ(nullptr, LoadBitmapFromMemory(bytes.data(), 20));
  EXPECT_EQ(nullptr, LoadBitmapFromMemory(nullptr, 0));
}
