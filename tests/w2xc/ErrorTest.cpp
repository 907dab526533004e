// The processor list, the handle's fields, and every failure: a non-zero
// result, a text saying what went wrong, and nothing left at the destination.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "W2xcTestSupport.h"

namespace w2xc_test {
namespace {

TEST(Processors, HostEntryAndHandleFields) {
  unsigned int count = 0;
  const W2XConvProcessor* list = w2xconv_get_processor_list(&count);
  ASSERT_GE(count, 1u);
  EXPECT_EQ(list[0].type, W2XCONV_PROC_HOST);
  EXPECT_GE(list[0].num_core, 1);
  ASSERT_NE(list[0].dev_name, nullptr);
  EXPECT_STRNE(list[0].dev_name, "");

  EXPECT_EQ(w2xconv_init_with_processor_and_tta(static_cast<int>(count), 0, 0, 0), nullptr);
  EXPECT_EQ(w2xconv_init_with_processor_and_tta(-1, 0, 0, 0), nullptr);
  W2XConv* conv = w2xconv_init_with_processor_and_tta(0, 2, 0, 1);
  ASSERT_NE(conv, nullptr);
  EXPECT_EQ(conv->target_processor, &list[0]);
  EXPECT_EQ(conv->tta_mode, 1);
  EXPECT_EQ(conv->flops, 0);
  w2xconv_fini(conv);
}

// A valid one-layer model that the error cases break in one way each.
std::string TinyModel() {
  return ModelJson({MakeLayer(3, 3, [](int o, int i, int, int) { return o == i ? 0.1f : 0.0f; }, {0, 0, 0})});
}

struct ModelCase {
  const char* name;
  std::string text;  // empty: no file at all
  const char* expect;
};

// Test names show the case, not its bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class BrokenModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(BrokenModel, LoadFailsWithItsText) {
  TempDir dir;
  std::ofstream(dir / "noise1_model.json") << TinyModel();
  if (!GetParam().text.empty()) std::ofstream(dir / "scale2.0x_model.json") << GetParam().text;
  W2XConv* conv = w2xconv_init_with_tta(W2XCONV_GPU_AUTO, 0, 0, 0);
  ASSERT_NE(conv, nullptr);
  EXPECT_NE(w2xconv_load_model(1, conv, Wide(dir.path()).c_str()), 0);
  EXPECT_NE(LastError(conv).find(GetParam().expect), std::string::npos) << LastError(conv);
  w2xconv_fini(conv);
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  s.replace(s.find(from), from.size(), to);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Models, BrokenModel,
    ::testing::Values(
        ModelCase{"Missing", "", "not found"},
        ModelCase{"Truncated", TinyModel().substr(0, 120), "malformed model file"},
        ModelCase{"NotJson", "<html>", "malformed model file"},
        ModelCase{"TrailingText", TinyModel() + "]", "text after the layer array"},
        ModelCase{"Empty", "[]", "has no layers"},
        ModelCase{"NotANumber", Replace(TinyModel(), "\"bias\":[0", "\"bias\":[nan"), "finite number"},
        ModelCase{"WeightShape", Replace(TinyModel(), "\"nInputPlane\":3", "\"nInputPlane\":4"), "weight of shape"},
        ModelCase{"NotRgb", ModelJson({MakeLayer(3, 4, [](int, int, int, int) { return 0.f; }, {0, 0, 0, 0})}),
                  "does not give 3 output planes"},
        ModelCase{"Chain",
                  ModelJson({MakeLayer(3, 4, [](int, int, int, int) { return 0.f; }, {0, 0, 0, 0}),
                             MakeLayer(5, 3, [](int, int, int, int) { return 0.f; }, {0, 0, 0})}),
                  "layer 2 takes 5 input planes but layer 1 gives 4"},
        ModelCase{"Stride", Replace(TinyModel(), "\"dW\":1", "\"dW\":2"), "stride"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConvertCase {
  const char* name;
  const char* src;  // inside the folder
  const char* dst;
  int noise;
  double scale;
  const char* expect;
};

// Test names show the case, not its bytes.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class FailedConversion : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(FailedConversion, LeavesNothingBehind) {
  const ConvertCase& c = GetParam();
  TempDir dir;
  std::ofstream(dir / "scale2.0x_model.json") << TinyModel();
  WritePicture(dir / "in.png", PatternPicture(8, 8, 1));
  std::ofstream(dir / "garbage.png") << "not a picture at all";
  fs::create_directory(dir / "out");
  W2XConv* conv = OpenConverter(dir.path(), -1);

  EXPECT_NE(Convert(conv, dir / c.dst, dir / c.src, c.noise, c.scale), 0);
  EXPECT_EQ(conv->last_error_code != 0, true);
  EXPECT_NE(LastError(conv).find(c.expect), std::string::npos) << LastError(conv);
  EXPECT_FALSE(fs::exists(dir / c.dst));
  EXPECT_TRUE(fs::is_empty(dir / "out")) << "a temporary file was left";
  // The handle still works after a failure.
  EXPECT_EQ(Convert(conv, dir / "out" / "ok.png", dir / "in.png", -1, 2.0), 0) << LastError(conv);
  EXPECT_EQ(LastError(conv), "no error");
  w2xconv_fini(conv);
}

// A result the file system refused keeps the system's reason, so the caller
// can tell a full disk from a damaged picture; any other failure has none.
TEST(FailedConversion, AWriteFailureKeepsTheSystemError) {
  TempDir dir;
  std::ofstream(dir / "scale2.0x_model.json") << TinyModel();
  WritePicture(dir / "in.png", PatternPicture(8, 8, 1));
  W2XConv* conv = OpenConverter(dir.path(), -1);
  const struct {
    const char* what;
    std::string src, dst;
    int error;
  } cases[] = {
      {"missing folder", "in.png", "no/such/a.png", ENOENT},
      {"name too long", "in.png", std::string(300, 'n') + ".png", ENAMETOOLONG},
      {"written", "in.png", "ok.png", 0},
      {"missing source", "nothing.png", "a.png", 0},
      {"unknown extension", "in.png", "a.tga", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Convert(conv, dir / c.dst, dir / c.src, -1, 2.0);
    EXPECT_EQ(w2xconv_last_write_errno(conv), c.error) << LastError(conv);
  }
  EXPECT_EQ(w2xconv_last_write_errno(nullptr), 0);
  w2xconv_fini(conv);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, FailedConversion,
    ::testing::Values(
        ConvertCase{"MissingSource", "nothing.png", "out/a.png", -1, 2.0, "cannot read picture"},
        ConvertCase{"UnreadableSource", "garbage.png", "out/a.png", -1, 2.0, "cannot read picture"},
        ConvertCase{"FolderMissing", "in.png", "out/no/such/a.png", -1, 2.0, "cannot write"},
        ConvertCase{"UnknownExtension", "in.png", "out/a.tga", -1, 2.0, "unknown output extension"},
        ConvertCase{"NoExtension", "in.png", "out/a", -1, 2.0, "unknown output extension"},
        ConvertCase{"NoiseNotLoaded", "in.png", "out/a.png", 2, 2.0, "noise level 2 is not loaded"},
        ConvertCase{"NoiseOutOfRange", "in.png", "out/a.png", 7, 2.0, "not one of -1, 0, 1, 2, 3"},
        ConvertCase{"ZeroScale", "in.png", "out/a.png", -1, 0.0, "not a positive number"},
        ConvertCase{"NoPixelsLeft", "in.png", "out/a.png", -1, 0.05, "leaves no pixels"},
        ConvertCase{"TooLarge", "in.png", "out/a.png", -1, 4096.0, "too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every encoder the extension chooses writes a picture of the right size.
TEST(OutputFormats, EachExtensionIsWritten) {
  TempDir dir;
  std::ofstream(dir / "scale2.0x_model.json") << TinyModel();
  WritePicture(dir / "in.png", PatternPicture(8, 6, 2));
  W2XConv* conv = OpenConverter(dir.path(), -1);
  for (const char* name : {"a.jpg", "a.JPEG", "a.png", "a.bmp", "a.webp"}) {
    ASSERT_EQ(Convert(conv, dir / name, dir / "in.png", -1, 2.0), 0) << name << ": " << LastError(conv);
    const Pixels8 out = ReadPicture(dir / name);
    EXPECT_EQ(out.width, 16) << name;
    EXPECT_EQ(out.height, 12) << name;
  }
  w2xconv_fini(conv);
}

// Names come as wide text where a byte that is not UTF-8 is U+DC00 + byte:
// each name converts its own file into its own name; wide text that is no
// such form of a name is refused rather than read as another name.
TEST(FileNames, BytesThatAreNotUtf8KeepTheirValue) {
  TempDir dir;
  std::ofstream(dir / "scale2.0x_model.json") << TinyModel();
  WritePicture(dir / "\xFF.png", PatternPicture(8, 6, 3));
  WritePicture(dir / "\xEF\xBF\xBD.png", PatternPicture(6, 4, 4));  // U+FFFD.png
  WritePicture(dir / "\xC3\xA9.png", PatternPicture(4, 4, 5));        // é.png
  W2XConv* conv = OpenConverter(dir.path(), -1);
  const std::wstring folder = Wide(dir.path()) + L"/";
  static const int params[6] = {W2XCONV_IMWRITE_WEBP_QUALITY, 101, W2XCONV_IMWRITE_JPEG_QUALITY, 90,
                                W2XCONV_IMWRITE_PNG_COMPRESSION, 5};
  struct Case {
    std::wstring src, dst;
    std::string written;  // the output's bytes; empty: refused
    int width;
  } cases[] = {
      {L"\xDCFF.png", L"out\xDCFF\xDCE9.png", "out\xFF\xE9.png", 16},
      {L"\uFFFD.png", L"out\uFFFD.png", "out\xEF\xBF\xBD.png", 12},
      {L"\xDCC3\xDCA9.png", L"out1.png", "", 0},            // escapes spelling "é"
      {L"\xDCFF.png", L"out\xDCC3\xDCA9.png", "", 0},
      {L"\xDC7F.png", L"out2.png", "", 0},                    // a lone surrogate that is no escape
      {L"\xD800.png", L"out3.png", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const int result = w2xconv_convert_file(conv, (folder + c.dst).c_str(), (folder + c.src).c_str(), -1, 2.0, 0,
                                            params);
    if (c.written.empty()) {
      EXPECT_NE(result, 0);
      EXPECT_NE(LastError(conv).find("is not valid text"), std::string::npos) << LastError(conv);
    } else {
      ASSERT_EQ(result, 0) << LastError(conv);
      EXPECT_EQ(ReadPicture(dir / c.written).width, c.width);
    }
  }
  // Nothing else was written: three pictures in, two results out.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.path().extension() == ".png";
  EXPECT_EQ(files, 5u);
  w2xconv_fini(conv);
}

}  // namespace
}  // namespace w2xc_test
