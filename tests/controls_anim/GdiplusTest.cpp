// The picture-library subset: frames, delays, composed GIF frames,
// premultiplied locks, drawing (also scaled), picture headers read without
// decoding, errors, and streams over global memory.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../support/test_support.h"
#include "../support/flat_png.h"
#include "../support/test_pictures.h"
#include "gdiplus/gdiplus.h"
#include "win32/files.h"

using namespace Gdiplus;

namespace {

// Starts the picture library before each test and stops it afterwards with the same token.
class GdiplusFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GdiplusStartupInput in;
    // A failed ASSERT in SetUp ends the setup, and gtest then skips the test body.
    ASSERT_EQ(Ok, GdiplusStartup(&token, &in, nullptr));
  }
  void TearDown() override { GdiplusShutdown(token); }

  // A bitmap over a stream on a fixed block that goes with the stream.
  static std::unique_ptr<Bitmap> FromBytes(const std::vector<uint8_t>& bytes) {
    // A GMEM_FIXED handle is the block's address, so the copy writes straight into it. Passing
    // TRUE below makes the stream free the block on its last Release.
    HGLOBAL mem = GlobalAlloc(GMEM_FIXED, bytes.size());
    std::memcpy(mem, bytes.data(), bytes.size());
    IStream* stream = nullptr;
    EXPECT_EQ(S_OK, CreateStreamOnHGlobal(mem, TRUE, &stream));
    // Callers always read GetLastStatus on the result, so a bitmap is returned even for bytes that
    // are not a picture.
    std::unique_ptr<Bitmap> bmp(Bitmap::FromStream(stream));
    stream->Release();  // the bitmap keeps its own reference
    return bmp;
  }
  // The pixel at (x, y) of the active frame, locked in `format`, as 0xAARRGGBB.
  static uint32_t PixelAt(Bitmap& bmp, int x, int y, PixelFormat format) {
    BitmapData data;
    // A 1 x 1 lock makes Scan0 point at exactly the wanted pixel.
    Rect one(x, y, 1, 1);
    // EXPECT is used because ASSERT only works in functions returning void.
    EXPECT_EQ(Ok, bmp.LockBits(&one, ImageLockModeRead, format, &data));
    uint32_t px;
    // The 32-bit formats store B, G, R, A, so on a little-endian host the four bytes read as
    // 0xAARRGGBB.
    std::memcpy(&px, data.Scan0, 4);
    EXPECT_EQ(Ok, bmp.UnlockBits(&data));
    return px;
  }

  ULONG_PTR token = 0;
};

TEST(GdiplusNotStarted, PicturesNeedTheLibraryStarted) {
  // No picture library may be running here: each fixture test stops it in TearDown.
  ASSERT_FALSE(IsGdiplusStarted());
  Bitmap blank(4, 4, PixelFormat32bppPARGB);
  EXPECT_EQ(GdiplusNotInitialized, blank.GetLastStatus());
  EXPECT_EQ(0u, blank.GetWidth());
  GdiplusStartupInput wrong;
  // Only the default version is accepted; a refused startup leaves the library stopped.
  wrong.GdiplusVersion = 2;
  ULONG_PTR token = 0;
  EXPECT_EQ(UnsupportedGdiplusVersion, GdiplusStartup(&token, &wrong, nullptr));
  EXPECT_FALSE(IsGdiplusStarted());
}

TEST_F(GdiplusFixture, PictureHeadersAreReadWithoutDecodingThePixels) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Status status;
    UINT width, height, frames;
    uint64_t pixels;
  };
  // Pixels are width x height x frames: the gif gives 8 x 6 x 3 = 144, the png 6 x 4 x 1 = 24, and
  // the bare header 10000 x 10000 = 100000000. Unreadable input leaves every field at zero.
  const std::vector<Case> cases = {
      {"png", MakePng(6, 4, 255, 0, 0, 255), Ok, 6, 4, 1, 24},
      // Only a header: reading it costs nothing like the gigabytes it states.
      {"png header alone", MakeFlatPng(10000, 10000, FlatPngBody::Cut), Ok, 10000, 10000, 1, 100000000ull},
      // Every frame of an animation is decoded, each at the canvas's size.
      {"gif", MakeGif(8, 6, {{"red", 10}, {"blue", 20, 2, 2, 3, 2}, {"green", 5}}), Ok, 8, 6, 3, 144},
      {"no picture", {'h', 'e', 'l', 'l', 'o'}, UnknownImageFormat, 0, 0, 0, 0},
      {"nothing", {}, UnknownImageFormat, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureHeader header;
    EXPECT_EQ(c.status, ReadPictureHeader(c.bytes.data(), c.bytes.size(), &header));
    EXPECT_EQ(c.width, header.width);
    EXPECT_EQ(c.height, header.height);
    EXPECT_EQ(c.frames, header.frames);
    EXPECT_EQ(c.pixels, header.pixels);
  }
  // Null input with no output header is InvalidParameter, not UnknownImageFormat.
  EXPECT_EQ(InvalidParameter, ReadPictureHeader(nullptr, 0, nullptr));
}

// A 40 x 20 picture drawn into 4 x 2 gives each target pixel 10 x 10 source pixels: target columns
// 1 and 2 cover red source columns 0 to 19, and columns 3 and 4 cover blue columns 20 to 39.
TEST_F(GdiplusFixture, ScaledDrawingAveragesWhatEachPixelCovers) {
  // Left half red, right half blue, 40 x 20, into 4 x 2 at (1, 1) of a 6 x 4 target.
  std::vector<uint32_t> px(40 * 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) px[y * 40 + x] = x < 20 ? 0xFFFF0000u : 0xFF0000FFu;
  Bitmap src(40, 20, PixelFormat32bppARGB);
  BitmapData data;
  // A null rectangle locks the whole bitmap; writing in ARGB takes the values above unchanged.
  ASSERT_EQ(Ok, src.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data));
  std::memcpy(data.Scan0, px.data(), px.size() * 4);
  ASSERT_EQ(Ok, src.UnlockBits(&data));
  Bitmap dst(6, 4, PixelFormat32bppARGB);
  Graphics g(&dst);
  ASSERT_EQ(Ok, g.DrawImage(&src, 1, 1, 4, 2));
  // The filter reaches a little past each pixel's own share.
  auto near = [](uint32_t expected, uint32_t got) {
    // Each of the four 8-bit channels may differ by at most 2.
    for (int shift : {0, 8, 16, 24})
      if (std::abs(static_cast<int>((expected >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF)) > 2) return false;
    return true;
  };
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 4; ++x) {
      const uint32_t got = PixelAt(dst, x, y, PixelFormat32bppARGB);
      EXPECT_TRUE(near(x <= 2 ? 0xFFFF0000u : 0xFF0000FFu, got)) << x << "," << y << " " << std::hex << got;
    }
  // Outside the rectangle nothing changed.
  for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {0, 1}, {5, 2}, {2, 0}, {2, 3}}) EXPECT_EQ(0u, PixelAt(dst, x, y, PixelFormat32bppARGB));
  // A checkerboard shrunk to one pixel is its average.
  Bitmap board(2, 2, PixelFormat32bppPARGB);
  ASSERT_EQ(Ok, board.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppPARGB, &data));
  const uint32_t cells[] = {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu};
  std::memcpy(data.Scan0, cells, sizeof cells);
  ASSERT_EQ(Ok, board.UnlockBits(&data));
  Bitmap one(1, 1, PixelFormat32bppPARGB);
  Graphics onto(&one);
  ASSERT_EQ(Ok, onto.DrawImage(&board, 0, 0, 1, 1));
  const uint32_t grey = PixelAt(one, 0, 0, PixelFormat32bppPARGB);
  EXPECT_EQ(0xFFu, grey >> 24);
  EXPECT_NEAR(0x80, static_cast<int>(grey & 0xFF), 2);
  // A negative width is refused.
  EXPECT_EQ(InvalidParameter, onto.DrawImage(&board, 0, 0, -1, 1));
  // A bitmap that a Graphics is drawing into cannot be drawn into itself.
  EXPECT_EQ(ObjectBusy, onto.DrawImage(&one, 0, 0, 1, 1));
}

TEST_F(GdiplusFixture, GifFramesAreComposedAtFullSizeWithTheirDelays) {
  // Frame 1 paints a blue 2 x 2 square over the red canvas; frame 2 is a full
  // transparent frame drawn over everything before it.
  auto gif = MakeGif(8, 6, {{"red", 10}, {"blue", 20, 2, 2, 3, 2}, {"green", 5}});
  auto bmp = FromBytes(gif);
  ASSERT_EQ(Ok, bmp->GetLastStatus());

  // A GIF has only the time dimension, so asking for pages counts 0.
  ASSERT_EQ(1u, bmp->GetFrameDimensionsCount());
  GUID dim;
  ASSERT_EQ(Ok, bmp->GetFrameDimensionsList(&dim, 1));
  EXPECT_EQ(FrameDimensionTime, dim);
  EXPECT_EQ(3u, bmp->GetFrameCount(&FrameDimensionTime));
  EXPECT_EQ(0u, bmp->GetFrameCount(&FrameDimensionPage));

  // The delay property is the item header followed by one LONG per frame: 3 frames give
  // sizeof(PropertyItem) + 12 bytes.
  const UINT size = bmp->GetPropertyItemSize(PropertyTagFrameDelay);
  ASSERT_EQ(sizeof(PropertyItem) + 3 * sizeof(LONG), size);
  std::vector<char> buf(size);
  auto* item = reinterpret_cast<PropertyItem*>(buf.data());
  // A buffer even one byte short is refused.
  EXPECT_EQ(InvalidParameter, bmp->GetPropertyItem(PropertyTagFrameDelay, size - 1, item));
  ASSERT_EQ(Ok, bmp->GetPropertyItem(PropertyTagFrameDelay, size, item));
  EXPECT_EQ(PropertyTagTypeLong, item->type);
  // value points into buf just past the header and holds the delays given to MakeGif.
  const LONG* delays = static_cast<const LONG*>(item->value);
  EXPECT_EQ((std::vector<LONG>{10, 20, 5}), std::vector<LONG>(delays, delays + 3));

  struct {
    UINT frame;
    int x, y;
    uint32_t argb;
  } pixels[] = {{0, 0, 0, 0xFFFF0000}, {0, 4, 3, 0xFFFF0000}, {1, 0, 0, 0xFFFF0000},
                {1, 3, 2, 0xFF0000FF}, {1, 4, 3, 0xFF0000FF}, {1, 5, 3, 0xFFFF0000},
                {2, 4, 3, 0xFF008000}};
  // Each selected frame keeps the full 8 x 6 canvas. Frame 1 still shows red at (0, 0) and (5, 3),
  // outside its blue area, so it is composed over frame 0.
  for (const auto& p : pixels) {
    ASSERT_EQ(Ok, bmp->SelectActiveFrame(&FrameDimensionTime, p.frame));
    EXPECT_EQ(8u, bmp->GetWidth());
    EXPECT_EQ(6u, bmp->GetHeight());
    EXPECT_EQ(p.argb, PixelAt(*bmp, p.x, p.y, PixelFormat32bppPARGB)) << p.frame << " " << p.x << "," << p.y;
  }
  // Valid frames are 0 to 2. The failure is remembered until the next GetLastStatus call.
  EXPECT_EQ(InvalidParameter, bmp->SelectActiveFrame(&FrameDimensionTime, 3));
  EXPECT_EQ(InvalidParameter, bmp->GetLastStatus());
  EXPECT_EQ(Ok, bmp->GetLastStatus());  // the query resets it
}

TEST_F(GdiplusFixture, FramesDrawnIntoPremultipliedBitmaps) {
  // Half-transparent orange: straight (255,128,0,128) is (128,64,0,128) premultiplied.
  auto png = FromBytes(MakePng(5, 3, 255, 128, 0, 128));
  ASSERT_EQ(Ok, png->GetLastStatus());
  // Straight 128/255 alpha: 255 x 128 / 255 = 128 (0x80) and 128 x 128 / 255 is about 64 (0x40),
  // so the premultiplied lock reads 0x80804000.
  EXPECT_EQ(0x80FF8000u, PixelAt(*png, 2, 1, PixelFormat32bppARGB));
  EXPECT_EQ(0x80804000u, PixelAt(*png, 2, 1, PixelFormat32bppPARGB));

  Bitmap dst(7, 4, PixelFormat32bppPARGB);
  ASSERT_EQ(Ok, dst.GetLastStatus());
  Graphics g(&dst);
  ASSERT_EQ(Ok, g.GetLastStatus());
  // The 5 x 3 picture at (3, 2) would cover x 3 to 7 and y 2 to 4. Only x 3 to 6 and y 2 to 3 fall
  // inside the 7 x 4 target, so (3, 2) and (6, 3) are drawn while (0, 0) and (6, 1) stay zero.
  ASSERT_EQ(Ok, g.DrawImage(png.get(), 3, 2));  // clipped at the right and bottom
  BitmapData data;
  ASSERT_EQ(Ok, dst.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data));
  EXPECT_EQ(7u, data.Width);
  // 7 pixels x 4 bytes = 28: the rows carry no padding.
  EXPECT_EQ(28, data.Stride);
  const auto* rows = static_cast<const uint32_t*>(data.Scan0);
  EXPECT_EQ(0u, rows[0]);
  EXPECT_EQ(0u, rows[1 * 7 + 6]);
  EXPECT_EQ(0x80804000u, rows[2 * 7 + 3]);
  EXPECT_EQ(0x80804000u, rows[3 * 7 + 6]);
  // A second lock while one is held is WrongState, and so is a second unlock.
  EXPECT_EQ(WrongState, dst.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data));
  ASSERT_EQ(Ok, dst.UnlockBits(&data));
  EXPECT_EQ(WrongState, dst.UnlockBits(&data));

  // A written lock goes back into the picture.
  Rect corner(0, 0, 1, 1);
  // Straight half-alpha white written in ARGB is stored premultiplied: 255 x 128 / 255 = 128 per
  // colour, so 0x80808080.
  ASSERT_EQ(Ok, dst.LockBits(&corner, ImageLockModeWrite, PixelFormat32bppARGB, &data));
  const uint32_t halfWhite = 0x80FFFFFF;
  std::memcpy(data.Scan0, &halfWhite, 4);
  ASSERT_EQ(Ok, dst.UnlockBits(&data));
  EXPECT_EQ(0x80808080u, PixelAt(dst, 0, 0, PixelFormat32bppPARGB));

  // x 5 plus width 3 ends at 8, past the width of 7. The next line shows the 24-bit format is
  // refused as well.
  Rect outside(5, 0, 3, 1);
  EXPECT_EQ(InvalidParameter, dst.LockBits(&outside, ImageLockModeRead, PixelFormat32bppPARGB, &data));
  EXPECT_EQ(InvalidParameter, dst.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data));
}

TEST_F(GdiplusFixture, StillPicturesAndFailures) {
  auto png = FromBytes(MakePng(3, 2, 0, 0, 255, 255));
  ASSERT_EQ(Ok, png->GetLastStatus());
  GUID dim;
  ASSERT_EQ(Ok, png->GetFrameDimensionsList(&dim, 1));
  EXPECT_EQ(FrameDimensionPage, dim);
  EXPECT_EQ(1u, png->GetFrameCount(&FrameDimensionPage));
  // A still picture has no time dimension, and it has no delay property, so the size is 0 with
  // PropertyNotFound.
  EXPECT_EQ(InvalidParameter, png->SelectActiveFrame(&FrameDimensionTime, 0));
  EXPECT_EQ(0u, png->GetPropertyItemSize(PropertyTagFrameDelay));
  EXPECT_EQ(PropertyNotFound, png->GetLastStatus());
  EXPECT_EQ(3u, png->GetWidth());  // the active frame is still there

  // Text starting with an XML declaration is not a picture. The first 8 bytes of a valid GIF fail
  // too, with no particular status required.
  const std::vector<uint8_t> script = {'<', '?', 'x', 'm', 'l', ' ', '>'};
  EXPECT_EQ(UnknownImageFormat, FromBytes(script)->GetLastStatus());
  auto gif = MakeGif(4, 4, {{"red", 1}});
  std::vector<uint8_t> cut(gif.begin(), gif.begin() + 8);
  EXPECT_NE(Ok, FromBytes(cut)->GetLastStatus());

  // A missing file reports Win32Error and exposes no frame dimensions.
  Bitmap missing(L"/nonexistent/folder/picture.gif");
  EXPECT_EQ(Win32Error, missing.GetLastStatus());
  EXPECT_EQ(0u, missing.GetFrameDimensionsCount());
}

// 100000 x 100000 x 4 = 40000000000 bytes, and 46341 x 46341 = 2147488281 already exceeds INT_MAX
// before the 4 bytes per pixel. 0x20000000 x 4 = 0x80000000 is one past INT_MAX. The negative and
// zero sizes are refused as well.
TEST_F(GdiplusFixture, BlankBitmapsWhoseBytesDoNotFitFailBeforeAllocating) {
  // Rows and offsets are INT: a bitmap of more bytes than INT holds (40 GB
  // here for the first) is refused at once, with nothing allocated or thrown.
  struct {
    INT width, height;
  } cases[] = {{100000, 100000}, {0x40000000, 0x40000000}, {0x20000000, 1}, {1, 0x20000000},
               {46341, 46341},   {INT_MAX, INT_MAX},       {INT_MIN, 1},    {0, 1}};
  for (const auto& c : cases) {
    Bitmap blank(c.width, c.height, PixelFormat32bppARGB);
    EXPECT_EQ(InvalidParameter, blank.GetLastStatus()) << c.width << " x " << c.height;
    EXPECT_EQ(0u, blank.GetWidth());
    BitmapData data;
    // A refused bitmap has no pixels to lock.
    EXPECT_NE(Ok, blank.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data));
  }
}

TEST_F(GdiplusFixture, FileNamesAreWide) {
  TempDir temp;
  const std::filesystem::path dir = temp.path();
  auto gif = MakeGif(4, 3, {{"red", 7}, {"blue", 7}});
  const auto path = dir / std::filesystem::path(u8"动画.gif");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(gif.data()), gif.size());
  // The UTF-8 path is turned into a wide string, and both frames of the file are found through it.
  Bitmap bmp(NativePathToWide(path.c_str()).c_str());
  EXPECT_EQ(Ok, bmp.GetLastStatus());
  EXPECT_EQ(2u, bmp.GetFrameCount(&FrameDimensionTime));
}

TEST(GlobalStream, ReadsSeeksAndFreesItsBlock) {
  HGLOBAL mem = GlobalAlloc(GMEM_FIXED, 5);
  // Locking a fixed block returns its own address.
  std::memcpy(GlobalLock(mem), "abcde", 5);
  EXPECT_EQ(5u, GlobalSize(mem));
  IStream* s = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(mem, TRUE, &s));
  char buf[8] = {};
  ULONG got = 0;
  EXPECT_EQ(S_OK, s->Read(buf, 3, &got));
  EXPECT_EQ(3u, got);
  // Asking for 5 bytes with 2 left reads those 2 and returns S_FALSE. The zeroed buf ends the
  // string after them.
  EXPECT_EQ(S_FALSE, s->Read(buf + 3, 5, &got));
  EXPECT_EQ(2u, got);
  EXPECT_STREQ("abcde", buf);
  LARGE_INTEGER back;
  back.QuadPart = -2;
  ULONGLONG pos = 0;
  // 2 back from the end of 5 bytes is position 3.
  EXPECT_EQ(S_OK, s->Seek(back, STREAM_SEEK_END, &pos));
  EXPECT_EQ(3u, pos);
  // The fixed block does not grow: of 3 bytes at position 3, only 2 fit, giving abcXY and
  // STG_E_MEDIUMFULL.
  EXPECT_EQ(STG_E_MEDIUMFULL, s->Write("XYZ", 3, &got));
  EXPECT_EQ(2u, got);
  EXPECT_EQ(0, std::memcmp(mem, "abcXY", 5));
  // The position is 5 after that write, and 10 back would be -5, before the start.
  back.QuadPart = -10;
  EXPECT_EQ(STG_E_INVALIDFUNCTION, s->Seek(back, STREAM_SEEK_CUR, &pos));
  // The AddRef and Release cancel out, so the block stays allocated until the last Release.
  s->AddRef();
  s->Release();
  EXPECT_EQ(5u, GlobalSize(mem));
  s->Release();
  EXPECT_EQ(0u, GlobalSize(mem));  // freed with the stream
  EXPECT_EQ(nullptr, GlobalLock(mem));
}

}  // namespace
