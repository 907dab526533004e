// Out-of-range options end the process with status -1 and a message on
// standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "ConverterTestSupport.h"
#include "RecordingW2xc.h"
#include "converter/ConverterMain.h"
#include "converter/ConverterOptionTable.h"

namespace {

// Death tests match standard error; the messages go to standard output.
void OutputToStderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

// Runs inside the death-test child: the given options follow a program name and a required input,
// and a clean exit with status 0 marks options that pass validation, since returning from the
// statement would not count as an exit.
void ValidateParsed(std::vector<std::string> options) {
  OutputToStderr();
  ConverterOptionTable table(1, 2.0, "/models");
  options.insert(options.begin(), {"prog", "-i", "in.png"});
  table.commandLine().parse(options);
  ValidateOptionsOrExit(table);
  std::exit(0);
}

// A status of -1 reaches the parent as 255, because only the low eight bits of an exit status are
// kept.
TEST(ValidationDeathTest, ScaleRatioOutOfRangeEndsTheProcess) {
  const ConverterArgv argv = BatchArgv(L"/in/a.jpg", L"/out/a.png", L"/models");
  EXPECT_EXIT(
      {
        OutputToStderr();
        ConverterMain(argv, 1, 1024.5, L"/models");
      },
      ::testing::ExitedWithCode(255), "^Error: Scale Ratio range is 0-1024\n$");
  // Below zero fails with the same message as above 1024.
  EXPECT_EXIT(
      {
        OutputToStderr();
        ConverterMain(argv, 1, -0.5, L"/models");
      },
      ::testing::ExitedWithCode(255), "^Error: Scale Ratio range is 0-1024\n$");
}

// With the library's start scripted to fail, the run returns 0 and records two calls for each
// value, which shows it got past validation; 0 and 1024 are accepted as the ends of the range, and
// a NaN ratio is not rejected.
TEST(ValidationDeathTest, BoundaryAndNonNumericScaleRatiosPass) {
  recording_w2xc::Script script;
  script.initFails = true;  // stop right after validation
  for (double scale : {0.0, 1024.0, std::nan("")}) {
    recording_w2xc::Reset(script);
    EXPECT_EQ(ConverterMain(BatchArgv(L"/in/a.jpg", L"/out/a.png", L"/models"), 1, scale, L"/models"), 0);
    EXPECT_EQ(recording_w2xc::CallNames().size(), 2u) << scale;
  }
}

TEST(ValidationDeathTest, OtherOptionsOutOfRangeEndTheProcess) {
  EXPECT_EXIT(ValidateParsed({"--png-compression", "10"}), ::testing::ExitedWithCode(255),
              "^Error: PNG Compression level range is 0-9, 9 being the slowest and resulting in the "
              "smallest file size\\.\n$");
  EXPECT_EXIT(ValidateParsed({"-q", "-2"}), ::testing::ExitedWithCode(255),
              "^Error: JPEG & WebP Compression quality range is 0-101! \\(0 being smallest size and "
              "lowest quality\\), use 101 for lossless WebP\n$");
  EXPECT_EXIT(ValidateParsed({"-f", "gif"}), ::testing::ExitedWithCode(255),
              "^Unsupported output extension: gif\nUse option --list-supported-formats to see a list of "
              "supported formats$");
  // Quality 101, compression 0 and an upper-case "JPG" all pass, so each check accepts the top of
  // its range and the format name in upper case.
  EXPECT_EXIT(ValidateParsed({"-q", "101", "-c", "0", "-f", "JPG"}), ::testing::ExitedWithCode(0), "");
}

}  // namespace
