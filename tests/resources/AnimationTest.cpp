// The wait overlay's animation as the picture library decodes it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "PackageFiles.h"
#include "gdiplus/gdiplus.h"

namespace {

// The packaged GIF is written to a temporary file named after the process id, and GDI+ reads it
// from there. The file is removed right after the Bitmap is built, before the status check, so it
// is removed even when loading fails. The test requires 24 frames with a delay of 4 each. GIF
// delays are in hundredths of a second, so each frame lasts 1/25 s and a whole cycle lasts 0.96 s.
TEST(Animation, LoadingGifDecodesToWholeFramesOfOneTwentyFifthSecond) {
  const std::vector<unsigned char> bytes = pkg::Bytes(L"GIF", L"LOADING_GIF");
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("lumivex_loading_" + std::to_string(::getpid()) + ".gif");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  Gdiplus::Bitmap gif(file.wstring().c_str());
  std::filesystem::remove(file);
  ASSERT_EQ(gif.GetLastStatus(), Gdiplus::Ok);

  const UINT frames = gif.GetFrameCount(&Gdiplus::FrameDimensionTime);
  ASSERT_EQ(frames, 24u);
  const UINT size = gif.GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
  // The item must hold the PropertyItem header followed by one LONG delay per frame.
  ASSERT_GE(size, sizeof(Gdiplus::PropertyItem) + frames * sizeof(LONG));
  std::vector<unsigned char> buffer(size);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
  ASSERT_EQ(gif.GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item), Gdiplus::Ok);
  for (UINT i = 0; i < frames; ++i) EXPECT_EQ(static_cast<const LONG*>(item->value)[i], 4) << i;

  // Every frame is whole: clear corners, an opaque card, and a head that moves on.
  std::vector<std::vector<uint32_t>> seen;
  for (UINT i = 0; i < frames; ++i) {
    ASSERT_EQ(gif.SelectActiveFrame(&Gdiplus::FrameDimensionTime, i), Gdiplus::Ok);
    ASSERT_EQ(gif.GetWidth(), 72u);
    Gdiplus::BitmapData data;
    ASSERT_EQ(gif.LockBits(nullptr, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data), Gdiplus::Ok);
    // Stride is in bytes, so it is divided by 4 to count 32-bit pixels per row.
    auto pixel = [&](int x, int y) { return static_cast<const uint32_t*>(data.Scan0)[y * data.Stride / 4 + x]; };
    // In 32bppARGB the alpha is the top byte: 0 is clear, 0xFF opaque.
    EXPECT_EQ(pixel(0, 0) >> 24, 0u) << "corner of frame " << i;
    EXPECT_EQ(pixel(36, 36) >> 24, 0xFFu) << "card of frame " << i;
    std::vector<uint32_t> ring;
    // Twelve samples at 30-degree steps on a radius of 22 around the centre (36,36), starting at
    // the top. For example, k=0 gives (36,14) and k=3 gives (58,36).
    for (int k = 0; k < 12; ++k) ring.push_back(pixel(36 + int(22 * std::cos(k * M_PI / 6 - M_PI / 2)),
                                                    36 + int(22 * std::sin(k * M_PI / 6 - M_PI / 2))));
    seen.push_back(ring);
    gif.UnlockBits(&data);
  }
  // Frames two apart must differ on the ring, which shows the head moving.
  EXPECT_NE(seen[0], seen[2]);
  EXPECT_NE(seen[2], seen[4]);
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace
