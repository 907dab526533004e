// The converter front end's tables: pre-scan, postfix, supported formats,
// effective settings and the progress lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "ConverterTestSupport.h"
#include "converter/ConversionOptions.h"
#include "converter/ConverterArguments.h"
#include "converter/ConverterOptionTable.h"
#include "converter/ConverterReport.h"
#include "converter/ConverterSettings.h"
#include "converter/CustomFailOutput.h"
#include "converter/SupportedFormats.h"
#include "w2xc/w2xconv.h"

namespace {

// One argument vector together with the input, output, model folder and listing that
// PreScanArguments should pick from it; what labels a failing case.
struct PreScanCase {
  const char* what;
  ConverterArgv argv;
  std::wstring input;
  std::wstring output;
  std::wstring modelDir;
  ConverterListing listing;
};

TEST(PreScanArguments, PicksValuesAndListingSwitches) {
  // M is the default model folder, kept when no key names one.
  const std::wstring A = L"/p/a.jpg", B = L"/p/b.png", M = L"/models";
  const PreScanCase cases[] = {
      {"batch vector", BatchArgv(A, B, L"/m2", L"3", L"4.0"), A, B, L"/m2", ConverterListing::None},
      {"nothing known", {L"prog", L"x", L"y"}, L"", L"auto", M, ConverterListing::None},
      {"long names", {L"prog", L"--input", A, L"--output", B}, A, B, M, ConverterListing::None},
      {"-i in entry 10 has no value", {L"prog", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"-i"},
       L"", L"auto", M, ConverterListing::None},
      {"later key overrides", {L"prog", L"-i", A, L"-i", B}, B, L"auto", M, ConverterListing::None},
      {"a value is compared next", {L"prog", L"-i", L"-o", B}, L"-o", B, M, ConverterListing::None},
      {"case-sensitive", {L"prog", L"-I", A, L"--Output", B}, L"", L"auto", M, ConverterListing::None},
      {"-l after -i and -o", {L"prog", L"-i", A, L"-o", B, L"-l", L"-i", B}, A, B, M,
       ConverterListing::Processors},
      {"--list-processor", {L"prog", L"--list-processor"}, L"", L"auto", M, ConverterListing::Processors},
      {"--list-opencv-formats", {L"prog", L"--list-opencv-formats", L"-i", A}, L"", L"auto", M,
       ConverterListing::Formats},
      {"--list-supported-formats", {L"prog", L"--list-supported-formats"}, L"", L"auto", M,
       ConverterListing::Formats},
  };
  // The cases show the rules. Output defaults to "auto" and input to empty. Keys match exactly,
  // case included. A key in the last entry has no value and is ignored, and a later key wins. The
  // scan moves on one entry at a time, so a value such as "-o" is also read as a key. A listing
  // switch ends the scan, so keys after it are not read.
  for (const PreScanCase& c : cases) {
    const ConverterArguments args = PreScanArguments(c.argv, M);
    EXPECT_EQ(args.input, c.input) << c.what;
    EXPECT_EQ(args.output, c.output) << c.what;
    EXPECT_EQ(args.modelDir, c.modelDir) << c.what;
    EXPECT_EQ(args.listing, c.listing) << c.what;
  }
}

// Mode 3 gives both the noise and scale parts, 1 only noise, 2 only scale, and 0 neither. Scale
// has two decimals, so 1.005 prints "1.00". A nonzero tta_mode adds "[T]".
TEST(ConversionOptions, PostfixFollowsModeNoiseScaleAndAugmentation) {
  struct Case {
    int mode, noise;
    double scale;
    int tta;
    const wchar_t* postfix;
  } cases[] = {
      {3, 1, 2.0, 0, L"_[L1][x2.00]"},   {3, -1, 1.5, 0, L"_[L-1][x1.50]"},
      {1, 3, 2.0, 0, L"_[L3]"},          {2, 1, 1.005, 0, L"_[x1.00]"},
      {0, 1, 2.0, 0, L"_"},              {3, 0, 4.0, 1, L"_[L0][x4.00][T]"},
      {2, 0, 1024.0, 0, L"_[x1024.00]"},
  };
  for (const Case& c : cases) {
    // Zero-initialised; only tta_mode is set, so that the augmentation part follows the case.
    W2XConv converter{};
    converter.tta_mode = c.tta;
    const int params[6] = {};
    const ConversionOptions options(c.mode, c.noise, c.scale, 0, &converter, params, L"/in",
                                    L"png", 1);
    EXPECT_EQ(options.postfix, c.postfix);
    EXPECT_EQ(options.noiseLevel, c.noise);
    EXPECT_EQ(options.originPath, L"/in");
  }
}

TEST(SupportedFormats, ExtensionsAreMatchedWithoutCaseOrDot) {
  // There are twenty entries. Matching ignores case and one leading dot, so "..png", a trailing
  // space and a bare "." fail. The narrow and wide overloads agree.
  EXPECT_THAT(SupportedFormats, ::testing::SizeIs(20));
  for (const char* yes : {".jpg", "jpg", "Jpeg", "PNG", "webp", ".TIFF", "pic"})
    EXPECT_TRUE(IsSupportedExtension(std::string(yes))) << yes;
  for (const char* no : {"jp2", "JP2", "gif", "", ".", "..png", "png "})
    EXPECT_FALSE(IsSupportedExtension(std::string(no))) << no;
  EXPECT_TRUE(IsSupportedExtension(std::wstring(L".Jpg")));
  EXPECT_FALSE(IsSupportedExtension(std::wstring(L".")));
  EXPECT_FALSE(IsSupportedExtension(std::wstring(L"jp2")));
}

TEST(ConverterSettings, DefaultsOfTheOptionTableTakeEffect) {
  TempFolder folder;
  // The separate noise -1 and scale 1.5 become the table's defaults and pass through unchanged.
  ConverterOptionTable table(-1, 1.5, "/models");
  ConverterArguments args;
  // The file is never created, so the input is not taken as a folder.
  args.input = folder.wide("pic.jpg");
  args.output = L"/out/pic.png";
  args.modelDir = L"/models";
  const ConverterSettings s = ComputeSettings(table, args);

  EXPECT_EQ(s.gpuMode, 1);
  EXPECT_EQ(s.logLevel, 3);
  EXPECT_EQ(s.processor, -1);
  EXPECT_EQ(s.jobs, 0);
  EXPECT_FALSE(s.tta);
  EXPECT_EQ(s.noiseLevel, -1);
  EXPECT_EQ(s.scaleRatio, 1.5);
  EXPECT_EQ(s.blockSize, 0);
  EXPECT_THAT(s.writeParams, ::testing::ElementsAre(64, 101, 1, 90, 16, 5));
  EXPECT_EQ(s.outputFormat, L"png");
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.namingFlags, 1);
  EXPECT_FALSE(s.inputIsFolder);
  EXPECT_EQ(s.output, L"/out/pic.png");
  // For a file input the origin is the input path itself.
  EXPECT_EQ(s.originPath, folder.wide("pic.jpg"));
}

TEST(ConverterSettings, FolderInputTurnsTheOutputIntoAFolder) {
  TempFolder folder;
  ConverterOptionTable table(1, 2.0, "/models");
  const struct {
    std::wstring output, expected;
  } cases[] = {{L"/out", L"/out/"}, {L"C:\\out", L"C:\\out/"}, {L"C:\\out\\", L"C:\\out\\/"},
               {L"/out/", L"/out/"}, {L"auto", L"auto"}, {L"", L""}};
  // A "/" is appended unless the output already ends in "/", is "auto" or is empty. A final
  // backslash does not count, so "C:\out\" still gets one.
  for (const auto& c : cases) {
    ConverterArguments args;
    // The trailing separator is added to the existing test folder, which becomes the input.
    args.input = folder.wide() + L"/";
    args.output = c.output;
    const ConverterSettings s = ComputeSettings(table, args);
    EXPECT_TRUE(s.inputIsFolder);
    EXPECT_EQ(s.output, c.expected);
    EXPECT_EQ(s.originPath, folder.wide()) << "the trailing separator is dropped";
    EXPECT_EQ(s.namingFlags, 1) << "sub-folders need recursion";
  }
}

TEST(ConverterReport, DurationsLeaveOutZeroUnits) {
  // Zero units are left out, but seconds are always printed. 90061.5 is 86400 + 3600 + 60 + 1.5,
  // giving "1D 1h 1m 1.500s", and 86400 gives "1D 0.000s". Three decimals turn 3.0004 into
  // "3.000s".
  EXPECT_EQ(TimingLine(90061.5, 59.25, 1.0, 2.0),
            "Done, took: 1D 1h 1m 1.500s total, ETA: 59.250s, file: 1.000s avg: 2.000s\n");
  EXPECT_EQ(TimingLine(3.0004, 0, 3.0004, 3.0004),
            "Done, took: 3.000s total, ETA: 0.000s, file: 3.000s avg: 3.000s\n");
  EXPECT_EQ(TimingLine(7260.0, 86400.0, 0.5, 0.5),
            "Done, took: 2h 1m 0.000s total, ETA: 1D 0.000s, file: 0.500s avg: 0.500s\n");
}

TEST(ConverterReport, SummaryTimePartDependsOnLogLevel) {
  RunSummary s;
  s.processed = 3;
  s.logLevel = 2;
  s.total = 2.0;
  s.filterSeconds = 0.5;
  s.skipped = 1;
  s.errored = 2;
  s.gigaOperations = 4.0;
  // 4 giga-operations over 2.0 s total give 2.00, and over 0.5 filter seconds give 8.00. At log
  // level 2 the time goes on its own "Took:" line.
  EXPECT_EQ(SummaryLine(s),
            "Finished processing 3 files\nTook: 2.000s total, filter: 0.500s; 1 files skipped, 2 files "
            "errored. [GFLOPS: 2.00, GFLOPS-Filter: 8.00]\n");
  s.logLevel = 1;
  // At log level 1 the time follows the count on the same line.
  EXPECT_THAT(SummaryLine(s), ::testing::StartsWith("Finished processing 3 files, took: 2.000s total"));
}

// Nothing converted takes no filter time: the rates are zero, not "-nan".
TEST(ConverterReport, SummaryRatesAreZeroWhenNoTimeWasTaken) {
  RunSummary s;
  s.processed = 1;
  s.logLevel = 3;
  s.errored = 1;
  // With zero times and zero operations both rates print 0.00.
  EXPECT_THAT(SummaryLine(s), ::testing::EndsWith("[GFLOPS: 0.00, GFLOPS-Filter: 0.00]\n"));
  s.total = 0.25;
  s.gigaOperations = 1.0;
  // 1 giga-operation over 0.25 s total gives 4.00, while the filter time is still zero.
  EXPECT_THAT(SummaryLine(s), ::testing::EndsWith("[GFLOPS: 4.00, GFLOPS-Filter: 0.00]\n"));
}

TEST(ConverterReport, NumbersKeepTheirDotInAnyLocale) {
  TempFolder folder;
  // Its decimal point is a comma.
  if (!UseBuiltLocale(folder, "de_DE", "UTF-8")) GTEST_SKIP() << "no de_DE locale can be built here";
  // This proves the locale was switched: under de_DE it prints "1,50".
  char sample[16];
  std::snprintf(sample, sizeof sample, "%.2f", 1.5);
  // Every string is built while the comma locale is active and checked only after the C locale is
  // restored.
  const std::string timing = TimingLine(1.5, 0.25, 1.5, 1.5);
  RunSummary summary;
  summary.logLevel = 3;
  summary.total = summary.filterSeconds = summary.gigaOperations = 1.5;
  const std::string summaryLine = SummaryLine(summary);
  W2XConv converter{};
  const int params[6] = {};
  const ConversionOptions options(3, 1, 2.0, 0, &converter, params, L"/in", L"png", 1);
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");

  ASSERT_STREQ(sample, "1,50") << "the locale was not switched";
  EXPECT_EQ(timing, "Done, took: 1.500s total, ETA: 0.250s, file: 1.500s avg: 1.500s\n");
  EXPECT_THAT(summaryLine, ::testing::HasSubstr("1.500s total, filter: 1.500s;"));
  // 1.5 giga-operations over 1.5 s give 1.00 for both rates.
  EXPECT_THAT(summaryLine, ::testing::HasSubstr("[GFLOPS: 1.00, GFLOPS-Filter: 1.00]"));
  EXPECT_EQ(options.postfix, L"_[L1][x2.00]");
}

TEST(CustomFailOutput, FailureReportsTheArgumentAndEndsWithStatusOne) {
  ConverterOptionTable table(1, 2.0, "/models");
  CustomFailOutput output;
  TCLAP::ArgException error("Value '9' does not meet constraint", "-v <0|1|2|3|4>");
  testing::internal::CaptureStderr();
  int status = 0;
  try {
    // failure prints the report to stderr and then throws ExitException rather than exiting, which
    // lets the status be read.
    output.failure(table.commandLine(), error);
  } catch (const TCLAP::ExitException& e) {
    status = e.getExitStatus();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_THAT(err, ::testing::StartsWith("PARSE ERROR: Argument: -v <0|1|2|3|4>\n\t\t\t Value '9' does not "
                                         "meet constraint\n\nBrief USAGE: \n"));
  // The table's command line parsed no argv here, so the usage names the program "not_set_yet".
  EXPECT_THAT(err, ::testing::EndsWith("\nFor complete USAGE and HELP type: \n   not_set_yet --help\n\n"));
  EXPECT_THAT(err, ::testing::HasSubstr("--list-supported-formats"));
}

}  // namespace
