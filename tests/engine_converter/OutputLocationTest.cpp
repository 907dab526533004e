// How generate_output_location names a destination.
#include <gtest/gtest.h>

#include <filesystem>

#include "ConverterTestSupport.h"
#include "converter/OutputLocation.h"

namespace {

// The postfix for noise 1 and scale 2.00, in the form ConversionOptions builds it.
const std::wstring kPostfix = L"_[L1][x2.00]";

// Every call asks for png. Flags 1 adds the postfix to automatic names.
std::wstring Name(const std::wstring& origin, const std::wstring& input, const std::wstring& output,
                  int flags = 1) {
  return generate_output_location(origin, input, output, kPostfix, L"png", flags);
}

TEST(OutputLocation, FileNamesAndAutomaticNames) {
  const struct {
    const wchar_t *input, *output;
    int flags;
    const wchar_t* expected;
  } cases[] = {
      {L"/in/cat.jpg", L"/out/pic.png", 1, L"/out/pic.png"},
      {L"/in/cat.jpg", L"pic.jpg", 1, L"pic.jpg"},
      {L"/in/cat.jpg", L"/out/pic", 1, L"/out/pic.png"},
      {L"/in/cat.jpg", L"/out.old/pic", 1, L"/out.old/pic.png"},
      {L"/in/cat.jpg", L"C:\\out.old\\pic", 1, L"C:\\out.old\\pic.png"},
      {L"/in/cat.jpg", L"pic", 1, L"pic.png"},
      {L"/in/cat.jpg", L"auto", 1, L"/in/cat_[L1][x2.00].png"},
      {L"/in/cat.jpg", L"auto", 0, L"/in/cat.png"},
      {L"/data.set/scan", L"auto", 1, L"/data_[L1][x2.00].png"},
      {L"/in/scan", L"auto", 1, L"/in/scan_[L1][x2.00].png"},
      {L"/in/cat.jpg", L"", 1, L"/in/cat_[L1][x2.00].png"},
  };
  // An output with an extension is kept as given, even .jpg. One without gets ".png", and a dot in
  // a folder name is not taken as an extension. "auto" or an empty output names the file after the
  // input stem in its folder, with the postfix only under flags 1. The stem is cut at the last dot
  // of the whole path, so "/data.set/scan" becomes "/data_...".
  for (const auto& c : cases)
    EXPECT_EQ(Name(L"/in", c.input, c.output, c.flags), c.expected) << c.input << L" -> " << c.output;
}

TEST(OutputLocation, FolderOutputIsCreatedAndKeepsSubfoldersWhenAsked) {
  TempFolder folder;
  const std::wstring origin = folder.wide("in");
  const std::wstring input = folder.wide("in/sub/cat.jpg");

  // A final "/" makes the output a folder, which is created on demand.
  const std::wstring out = folder.wide("out") + L"/";
  EXPECT_EQ(Name(origin, folder.wide("in/cat.jpg"), out), out + L"cat_[L1][x2.00].png");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "out"));

  // Flags 2 keeps the input's path below the origin and flags 1 adds the postfix. So 3 does both
  // and creates out/sub, while 0 does neither.
  EXPECT_EQ(Name(origin, input, out, 3), out + L"sub/cat_[L1][x2.00].png");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "out/sub"));
  EXPECT_EQ(Name(origin, input, out, 1), out + L"cat_[L1][x2.00].png");
  EXPECT_EQ(Name(origin, input, out, 2), out + L"sub/cat.png");
  EXPECT_EQ(Name(origin, input, out, 0), out + L"cat.png");

  // A final backslash also marks a folder (here part of a Linux name).
  const std::wstring backslashed = folder.wide("out2") + L"\\";
  EXPECT_EQ(Name(origin, input, backslashed), backslashed + L"cat_[L1][x2.00].png");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "out2\\"));
}

TEST(OutputLocation, FolderThatCannotBeCreatedThrows) {
  TempFolder folder;
  // A regular file where a folder is needed makes create_directories throw.
  folder.touch("file");
  const std::wstring out = folder.wide("file") + L"/below/";
  EXPECT_THROW(Name(folder.wide("in"), folder.wide("in/cat.jpg"), out),
               std::filesystem::filesystem_error);
}

}  // namespace
