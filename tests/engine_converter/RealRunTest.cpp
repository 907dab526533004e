// One picture through the real converter library and the shipped models.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "ConverterTestSupport.h"
#include "converter/ConverterMain.h"

namespace {

// Large enough for several tiles, so that the tiles run on several threads.
TEST(ConverterRealRun, EnlargesASmallPictureToTwiceItsSize) {
  Magick::InitializeMagick(nullptr);
  TempFolder folder;
  const std::filesystem::path source = folder.path() / "small.png";
  {
    Magick::Image picture(Magick::Geometry(64, 48), Magick::Color("white"));
    picture.read("gradient:red-blue");  // replaces the blank canvas at the same size
    picture.write(source.string());
  }
  const std::wstring models = std::filesystem::path(LUMIVEX_SOURCE_DIR "/models").wstring();
  const std::wstring output = folder.wide("out/small.png");
  std::filesystem::create_directories(folder.path() / "out");

  testing::internal::CaptureStdout();
  const int result = ConverterMain(BatchArgv(source.wstring(), output, models), 1, 2.0, models);
  const std::string printed = testing::internal::GetCapturedStdout();

  ASSERT_EQ(result, 1) << printed;
  Magick::Image enlarged;
  enlarged.read(folder.path() / "out/small.png");
  EXPECT_EQ(enlarged.columns(), 128u);
  EXPECT_EQ(enlarged.rows(), 96u);
  EXPECT_NE(printed.find("Processing file [1/1]"), std::string::npos) << printed;
}

// The library's reason for a result it could not write reaches the caller of
// the front end; the next call that writes clears it.
TEST(ConverterRealRun, AResultNotWrittenLeavesTheSystemsReason) {
  Magick::InitializeMagick(nullptr);
  TempFolder folder;
  const std::filesystem::path source = folder.path() / "small.png";
  Magick::Image(Magick::Geometry(8, 8), Magick::Color("white")).write(source.string());
  const std::wstring models = std::filesystem::path(LUMIVEX_SOURCE_DIR "/models").wstring();

  testing::internal::CaptureStdout();
  const int refused = ConverterMain(BatchArgv(source.wstring(), folder.wide("gone/a.png"), models), -1, 2.0, models);
  const int errorAfterRefusal = ConverterLastWriteErrno();
  const int written = ConverterMain(BatchArgv(source.wstring(), folder.wide("a.png"), models), -1, 2.0, models);
  const std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(refused, 0) << printed;
  EXPECT_EQ(errorAfterRefusal, ENOENT) << printed;
  EXPECT_EQ(written, 1) << printed;
  EXPECT_EQ(ConverterLastWriteErrno(), 0);
}

}  // namespace
