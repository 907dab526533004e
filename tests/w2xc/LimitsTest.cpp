// What the machine and the picture library allow: the cores the process may
// run on, more threads than the library's pixel views take, its largest
// picture, and destinations that must not be replaced.
#include <Magick++.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "W2xcTestSupport.h"

namespace w2xc_test {
namespace {

// A 3x3 blur-like model: every output mixes its neighbourhood, so tiles
// that read the wrong context show.
std::vector<Layer> MixingModel() {
  return {MakeLayer(3, 3, [](int o, int i, int ky, int kx) { return o == i ? (ky == 1 && kx == 1 ? 0.5f : 0.0625f) : 0.f; },
                    {0.01f, 0.02f, 0.03f})};
}

MagickCore::MagickSizeType LibraryLimit(MagickCore::ResourceType type) {
  Magick::InitializeMagick(nullptr);
  return MagickCore::GetMagickResourceLimit(type);
}

TEST(Threads, CoresAreThoseTheProcessMayRunOn) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  unsigned int count = 0;
  EXPECT_EQ(w2xconv_get_processor_list(&count)->num_core, CPU_COUNT(&set));
}

// The picture library's pixel views take at most its own thread count; more
// jobs than that once aborted the process from inside the tile loop.
TEST(Threads, MoreJobsThanThePictureLibraryAllowsGiveTheSameResult) {
  const auto libraryThreads = LibraryLimit(MagickCore::ThreadResource);
  ASSERT_GT(libraryThreads, 0u);
  TempDir dir;
  WriteModelSet(dir.path(), MixingModel());
  WritePicture(dir / "in.png", PatternPicture(96, 64, 7));
  Pixels8 results[2];
  const int jobs[2] = {1, static_cast<int>(libraryThreads) + 1};
  for (int i = 0; i < 2; ++i) {
    W2XConv* conv = w2xconv_init_with_tta(W2XCONV_GPU_AUTO, jobs[i], 0, 0);
    ASSERT_NE(conv, nullptr);
    ASSERT_EQ(w2xconv_load_model(-1, conv, Wide(dir.path()).c_str()), 0) << LastError(conv);
    const fs::path out = dir / ("out" + std::to_string(jobs[i]) + ".png");
    // 16-pixel tiles: 96 of them, more than any thread count here.
    ASSERT_EQ(Convert(conv, out, dir / "in.png", -1, 2.0, 16), 0) << LastError(conv);
    w2xconv_fini(conv);
    results[i] = ReadPicture(out);
  }
  EXPECT_EQ(results[1].width, 192);
  EXPECT_TRUE(results[0].data == results[1].data) << jobs[1] << " jobs differ from one";
}

// Far more jobs than cores once took the threading runtime down while it
// started the threads; they run on the cores the process may use. In a child
// process, so that a crash fails this test alone.
TEST(Threads, JobCountsFarAboveTheCoresRunOnTheCores) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  WriteModelSet(dir.path(), MixingModel());
  WritePicture(dir / "in.png", PatternPicture(96, 64, 9));
  W2XConv* one = w2xconv_init_with_tta(W2XCONV_GPU_AUTO, 1, 0, 0);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(w2xconv_load_model(-1, one, Wide(dir.path()).c_str()), 0) << LastError(one);
  ASSERT_EQ(Convert(one, dir / "one.png", dir / "in.png", -1, 2.0, 16), 0) << LastError(one);
  w2xconv_fini(one);
  const Pixels8 expected = ReadPicture(dir / "one.png");
  for (const int jobs : {1000, 100000, 2147483647}) {
    SCOPED_TRACE(jobs);
    EXPECT_EXIT(
        {
          W2XConv* conv = w2xconv_init_with_tta(W2XCONV_GPU_AUTO, jobs, 0, 0);
          const bool converted = conv && w2xconv_load_model(-1, conv, Wide(dir.path()).c_str()) == 0 &&
                                 Convert(conv, dir / "many.png", dir / "in.png", -1, 2.0, 16) == 0;
          std::_Exit(converted && ReadPicture(dir / "many.png").data == expected.data ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Refused before the network runs, not after minutes of work.
TEST(PictureLimit, ResultWiderThanTheLibraryTakesFailsFirst) {
  const auto widest = LibraryLimit(MagickCore::WidthResource);
  if (widest > 100000) GTEST_SKIP() << "the picture library has no width limit here";
  TempDir dir;
  WriteModelSet(dir.path(), MixingModel());
  WritePicture(dir / "wide.png", PatternPicture(static_cast<int>(widest / 2 + 1), 1, 2));
  W2XConv* conv = OpenConverter(dir.path(), -1);

  EXPECT_NE(Convert(conv, dir / "out.png", dir / "wide.png", -1, 2.0), 0);
  EXPECT_NE(LastError(conv).find("too large"), std::string::npos) << LastError(conv);
  EXPECT_EQ(conv->flops, 0);
  EXPECT_FALSE(fs::exists(dir / "out.png"));
  w2xconv_fini(conv);
}

struct DestinationCase {
  const char* name;
  const char* destination;  // inside the folder, which holds in.png and old.png
  mode_t oldMode;           // of old.png
  const char* expect;       // in the error text; null: converted
};

void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }

class Destination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(Destination, SourceAndReadOnlyFilesAreNeverReplaced) {
  const DestinationCase& c = GetParam();
  TempDir dir;
  WriteModelSet(dir.path(), MixingModel());
  WritePicture(dir / "in.png", PatternPicture(8, 6, 4));
  std::ofstream(dir / "old.png") << "an earlier result";
  fs::create_hard_link(dir / "in.png", dir / "link.png");
  ASSERT_EQ(chmod((dir / "old.png").c_str(), c.oldMode), 0);
  const std::string source = FileBytes(dir / "in.png"), old = FileBytes(dir / "old.png");
  W2XConv* conv = OpenConverter(dir.path(), -1);

  const int result = Convert(conv, dir / c.destination, dir / "in.png", -1, 2.0);
  if (c.expect) {
    EXPECT_NE(result, 0);
    EXPECT_NE(LastError(conv).find(c.expect), std::string::npos) << LastError(conv);
    EXPECT_EQ(conv->flops, 0);
    EXPECT_EQ(FileBytes(dir / "old.png"), old);
  } else {
    EXPECT_EQ(result, 0) << LastError(conv);
    EXPECT_EQ(ReadPicture(dir / c.destination).width, 16);
  }
  EXPECT_EQ(FileBytes(dir / "in.png"), source);
  w2xconv_fini(conv);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Destination,
    ::testing::Values(DestinationCase{"TheSourceItself", "in.png", 0644, "it is the source picture"},
                      DestinationCase{"TheSourceByAnotherPath", "./in.png", 0644, "it is the source picture"},
                      DestinationCase{"TheSourceByAHardLink", "link.png", 0644, "it is the source picture"},
                      DestinationCase{"ReadOnlyFile", "old.png", 0444, "read-only"},
                      DestinationCase{"WritableFile", "old.png", 0644, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace w2xc_test
