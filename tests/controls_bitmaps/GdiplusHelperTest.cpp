// The bitmap helpers: one alpha convention across the toolkit's border,
// round trips that keep every byte, the circle crop's corners, centre and
// rim, and null in, null out.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "../support/test_pictures.h"
#include "../support/soui_test_app.h"
#include "controls/GdiplusHelper.h"

using namespace Gdiplus;

namespace {

class BitmapHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartGdiplus());
    app = std::make_unique<TestSouiApp>();
  }
  void TearDown() override {
    app.reset();
    StopGdiplus();
  }

  // A w x h straight-alpha bitmap of one colour (0xAARRGGBB).
  static std::unique_ptr<Bitmap> Solid(int w, int h, uint32_t argb) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
    return std::unique_ptr<Bitmap>(BitmapFromPixels(w, px.data(), h, PixelFormat32bppARGB));
  }
  static uint32_t Straight(Bitmap& bmp, int x, int y) {
    BitmapData data;
    Rect one(x, y, 1, 1);
    EXPECT_EQ(Ok, bmp.LockBits(&one, ImageLockModeRead, PixelFormat32bppARGB, &data));
    uint32_t px = 0;
    std::memcpy(&px, data.Scan0, 4);
    bmp.UnlockBits(&data);
    return px;
  }
  static uint32_t Toolkit(SOUI::IBitmap* bmp, int x, int y) {
    uint32_t px;
    std::memcpy(&px, static_cast<const uint8_t*>(bmp->GetPixelBits()) + y * bmp->Stride() + x * 4, 4);
    return px;
  }

  std::unique_ptr<TestSouiApp> app;
};

struct Released {
  void operator()(SOUI::IBitmap* b) const {
    if (b) b->Release();
  }
};
using RenderBitmap = std::unique_ptr<SOUI::IBitmap, Released>;

TEST_F(BitmapHelpers, StraightAlphaIsPremultipliedEnteringTheToolkitAndStraightAgainLeavingIt) {
  auto half = Solid(2, 2, 0x80FF4020);
  ASSERT_TRUE(half);
  RenderBitmap inToolkit(SouiBitmapFromBitmap(half.get()));
  ASSERT_TRUE(inToolkit);
  EXPECT_EQ(0x80802010u, Toolkit(inToolkit.get(), 1, 1));  // cairo's premultiplied form

  std::unique_ptr<Bitmap> back(BitmapFromSouiBitmap(inToolkit.get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(PixelFormat32bppARGB, back->GetPixelFormat());
  EXPECT_EQ(0x80FF4020u, Straight(*back, 0, 1));
}

TEST_F(BitmapHelpers, RoundTripThroughTheLibraryKeepsEveryPremultipliedByte) {
  // Every alpha with colours up to it: all valid premultiplied pixels of a kind.
  std::vector<uint32_t> px;
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t c : {0u, a / 3, a / 2, a}) px.push_back(a << 24 | c << 16 | (a - c) << 8 | (c * 7 % (a + 1)));
  const int w = 16, h = static_cast<int>(px.size()) / w;
  RenderBitmap original(nullptr);
  SOUI::IBitmap* created = nullptr;
  ASSERT_TRUE((*app)->GetRenderFactory()->CreateBitmap(&created));
  original.reset(created);
  ASSERT_EQ(S_OK, original->Init(w, h, px.data()));

  std::unique_ptr<Bitmap> library(BitmapFromSouiBitmap(original.get()));
  ASSERT_TRUE(library);
  RenderBitmap again(SouiBitmapFromBitmap(library.get()));
  ASSERT_TRUE(again);
  ASSERT_EQ(original->Size().cx, again->Size().cx);
  ASSERT_EQ(original->Size().cy, again->Size().cy);
  EXPECT_EQ(0, std::memcmp(original->GetPixelBits(), again->GetPixelBits(), px.size() * 4));
}

TEST_F(BitmapHelpers, CircleCropHasClearCornersTheSourceAtTheCentreAndASoftRim) {
  auto square = Solid(40, 40, 0xFF3366CC);
  std::unique_ptr<Bitmap> circle(MakeCircleBitmap(square.get()));
  ASSERT_TRUE(circle);
  EXPECT_EQ(40u, circle->GetWidth());
  EXPECT_EQ(40u, circle->GetHeight());
  for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 39}, {39, 39}, {4, 4}}) EXPECT_EQ(0u, Straight(*circle, x, y) >> 24);
  EXPECT_EQ(0xFF3366CCu, Straight(*circle, 20, 20));
  EXPECT_EQ(0xFF3366CCu, Straight(*circle, 1, 20));  // well inside on the horizontal axis
  // Pixels the rim crosses are partly covered, with the source's colour.
  int partial = 0;
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 40; ++y) {
      const uint32_t p = Straight(*circle, x, y);
      const uint32_t a = p >> 24;
      if (a > 0 && a < 255) {
        ++partial;
        // The source's colour at that coverage (straight colour of faint
        // pixels is coarse, so compare it premultiplied).
        for (int shift : {0, 8, 16}) {
          const int expected = static_cast<int>(((0x3366CCu >> shift) & 0xFF) * a / 255.0 + 0.5);
          const int got = static_cast<int>((((p >> shift) & 0xFF) * a) / 255.0 + 0.5);
          EXPECT_NEAR(expected, got, 1) << x << "," << y;
        }
      }
    }
  EXPECT_GT(partial, 40);
}

TEST_F(BitmapHelpers, CircleCropOfAWidePictureIsTheInscribedEllipse) {
  auto wide = Solid(60, 30, 0xFF102030);
  std::unique_ptr<Bitmap> crop(MakeCircleBitmap(wide.get()));
  ASSERT_TRUE(crop);
  EXPECT_EQ(60u, crop->GetWidth());
  EXPECT_EQ(30u, crop->GetHeight());
  EXPECT_EQ(0xFF102030u, Straight(*crop, 5, 15));   // outside a 30-px circle, inside the ellipse
  EXPECT_EQ(0xFF102030u, Straight(*crop, 30, 1));
  EXPECT_EQ(0u, Straight(*crop, 5, 5) >> 24);
  EXPECT_EQ(0u, Straight(*crop, 54, 25) >> 24);
}

TEST_F(BitmapHelpers, CircleCropKeepsTheSourcePicture) {
  std::vector<uint32_t> px(16 * 16);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 997);
  std::unique_ptr<Bitmap> src(BitmapFromPixels(16, px.data(), 16, PixelFormat32bppARGB));
  std::unique_ptr<Bitmap> crop(MakeCircleBitmap(src.get()));
  ASSERT_TRUE(crop);
  EXPECT_EQ(px[8 * 16 + 8], Straight(*crop, 8, 8));
  EXPECT_EQ(px[3 * 16 + 3], Straight(*src, 3, 3));
}

TEST_F(BitmapHelpers, PictureBytesBecomeAPremultipliedRenderBitmap) {
  const std::vector<uint8_t> png = MakePng(3, 2, 255, 0, 0, 128);
  RenderBitmap bmp(SouiBitmapFromBytes(png.data(), png.size()));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(3u, bmp->Width());
  EXPECT_EQ(2u, bmp->Height());
  EXPECT_EQ(0x80800000u, Toolkit(bmp.get(), 2, 1));
  const char junk[] = "not a picture";
  EXPECT_EQ(nullptr, SouiBitmapFromBytes(junk, sizeof(junk)));
}

TEST_F(BitmapHelpers, PixelsReadBackInTheirOwnFormatAreACopy) {
  // Faint and clear pixels too: a round trip through premultiplied form would lose their colour.
  const std::vector<uint32_t> px = {0x00FF8040, 0x01FF8040, 0x02123456, 0x7FABCDEF, 0x80FF4020, 0xFF123456};
  for (PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppPARGB}) {
    std::unique_ptr<Bitmap> bmp(BitmapFromPixels(static_cast<int>(px.size()), px.data(), 1, format));
    ASSERT_TRUE(bmp);
    for (size_t x = 0; x < px.size(); ++x) {
      BitmapData data;
      Rect one(static_cast<INT>(x), 0, 1, 1);
      ASSERT_EQ(Ok, bmp->LockBits(&one, ImageLockModeRead, format, &data));
      uint32_t got = 0;
      std::memcpy(&got, data.Scan0, 4);
      bmp->UnlockBits(&data);
      EXPECT_EQ(px[x], got) << std::hex << format << " " << px[x];
    }
  }
}

TEST_F(BitmapHelpers, PremultipliedColourAboveItsAlphaIsClampedNotWrapped) {
  struct Case {
    uint32_t premultiplied;
    uint32_t straight;
  };
  const std::vector<Case> cases = {
      {0x40FF8020, 0x40FFFF80},  // red and green above alpha: full; blue 0x20 of 0x40: half
      {0x01FFFFFF, 0x01FFFFFF},
      {0x80FF0000, 0x80FF0000},
      {0x00FF8040, 0x00000000},  // no alpha: no colour
  };
  std::vector<uint32_t> px;
  for (const Case& c : cases) px.push_back(c.premultiplied);
  std::unique_ptr<Bitmap> bmp(BitmapFromPixels(static_cast<int>(px.size()), px.data(), 1, PixelFormat32bppPARGB));
  ASSERT_TRUE(bmp);
  for (size_t x = 0; x < cases.size(); ++x)
    EXPECT_EQ(cases[x].straight, Straight(*bmp, static_cast<int>(x), 0)) << std::hex << cases[x].premultiplied;
}

TEST_F(BitmapHelpers, SizesNoBitmapCanHaveGiveNullAtOnce) {
  // Each is refused before anything of its size is allocated (the first
  // states 40 GB; some overflow 32 bits in a row or in the whole); the pixels
  // given are far fewer than any of them, and are never read.
  const uint32_t px[16] = {};
  struct {
    int width, height;
  } cases[] = {{100000, 100000},   {0x40000000, 1}, {1, 0x40000000}, {0x40000000, 0x40000000},
               {0x20000000, 1},    {46341, 46341},  {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN},
               {-4, 4},            {4, -4},         {0, 4},           {4, 0}};
  for (PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppPARGB, PixelFormat32bppRGB}) {
    for (const auto& c : cases) {
      EXPECT_EQ(nullptr, BitmapFromPixels(c.width, px, c.height, format)) << c.width << " x " << c.height;
    }
    // A size that fits still works beside them.
    std::unique_ptr<Bitmap> small(BitmapFromPixels(4, px, 4, format));
    EXPECT_TRUE(small);
  }
}

TEST_F(BitmapHelpers, NullInNullOut) {
  EXPECT_EQ(nullptr, MakeCircleBitmap(nullptr));
  EXPECT_EQ(nullptr, BitmapFromSouiBitmap(nullptr));
  EXPECT_EQ(nullptr, SouiBitmapFromBitmap(nullptr));
  EXPECT_EQ(nullptr, BitmapFromPixels(4, nullptr, 4, PixelFormat32bppARGB));
  EXPECT_EQ(nullptr, SouiBitmapFromBytes(nullptr, 10));
}

}  // namespace
