// ConverterMain against the recording stand-in of the converter library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>

#include "ConverterTestSupport.h"
#include "RecordingW2xc.h"
#include "converter/ConverterMain.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;

namespace {

// Matches a duration printed with exactly three decimals and no larger units, such as "0.500"; a
// run lasting a minute or more would print "1m ..." and fail to match.
constexpr const char* kSeconds = "[0-9]+\\.[0-9]{3}";

// What one ConverterMain call gave back: its result and everything it wrote to stdout and stderr.
struct Outcome {
  int result;
  std::string out;
  std::string err;
};

// Both streams are captured for exactly one ConverterMain call. The separate arguments default to
// noise 1, scale 2.0 and a model folder that the batch vector is expected to override, so a test
// can tell which source a value came from.
Outcome RunConverter(const ConverterArgv& argv, int noise = 1, double scale = 2.0,
            const std::wstring& modelDir = L"/models/unused") {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int result = ConverterMain(argv, noise, scale, modelDir);
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  return {result, out, err};
}

// Each wchar_t is cut to a char, so expected lines built from it match the printed path only for
// plain ASCII names.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Each test starts with an empty call record and a one-file input folder. Tests needing other
// answers call recording_w2xc::Reset again with their own script, which also zeroes the counters
// checked in TearDown.
class ConverterMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recording_w2xc::Reset();
    // touch also creates the in folder. The out folder is not created here, and the recorded
    // conversion writes nothing unless the script asks for it.
    folder.touch("in/cat.jpg");
    source = folder.wide("in/cat.jpg");
    destination = folder.wide("out/cat.png");
  }
  void TearDown() override {
    // The counters rise on init and strerror and fall on fini and free, so zero means every handle
    // was finished and every error text freed since the last Reset.
    EXPECT_EQ(recording_w2xc::LiveHandles(), 0) << "converter not released";
    EXPECT_EQ(recording_w2xc::LiveTexts(), 0) << "error text not freed";
  }

  TempFolder folder;
  std::wstring source;
  std::wstring destination;
};

TEST_F(ConverterMainTest, BatchCallConvertsOnePictureWithTheSeparateArguments) {
  // Entries 8 and 10 disagree with the separate noise and scale arguments; the
  // model folder of the vector wins over the separate one.
  const Outcome run = RunConverter(BatchArgv(source, destination, L"/models/art", L"3", L"9.000000"));

  // The recording's default conversion answer counts as success, which ConverterMain reports as 1.
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(recording_w2xc::CallNames(),
              ElementsAre("get_processor_list", "init_with_tta", "load_model", "convert_file", "fini"));
  const auto& calls = recording_w2xc::Calls();
  EXPECT_THAT(calls[1].ints, ElementsAre(1, 0, 3, 0));  // GPU auto, all cores, log level 3, no TTA
  EXPECT_THAT(calls[2].ints, ElementsAre(1));
  EXPECT_THAT(calls[2].texts, ElementsAre(L"/models/art"));
  const auto& convert = calls[3];
  // Destination comes before source, the parameter order of w2xconv_convert_file.
  EXPECT_THAT(convert.texts, ElementsAre(destination, source));
  // Noise level 1 comes from the separate argument, not the vector's "3", followed by block size
  // 0.
  EXPECT_THAT(convert.ints, ElementsAre(1, 0));
  // The separate scale 2.0 is used, not the vector's 9.
  EXPECT_THAT(convert.reals, ElementsAre(2.0));
  // These are the six values behind the write-parameter pointer handed to the library.
  EXPECT_THAT(convert.writeParams, ElementsAre(64, 101, 1, 90, 16, 5));
}

TEST_F(ConverterMainTest, SuccessfulCallPrintsProcessorProgressTimingAndSummary) {
  const Outcome run = RunConverter(BatchArgv(source, destination, L"/models/art"));
  ASSERT_EQ(run.result, 1);

  // SplitLines yields no empty piece for the final newline, so five pieces means exactly five
  // printed lines.
  const auto lines = SplitLines(run.out);
  ASSERT_THAT(lines, SizeIs(5)) << run.out;
  // The processor name comes from the list the recording returns.
  EXPECT_EQ(lines[0], "CPU: Test CPU");
  EXPECT_EQ(lines[1], "Processing file [1/1] \"" + Narrow(source) + "\":");
  // With one file the ETA after it is zero. The other durations are wall times, so only their form
  // is checked.
  EXPECT_THAT(lines[2], MatchesRegex(std::string("Done, took: ") + kSeconds + "s total, ETA: 0\\.000s, file: " +
                                     kSeconds + "s avg: " + kSeconds + "s"));
  EXPECT_EQ(lines[3], "Finished processing 1 files");
  // 4e9 operations in 0.5 filter seconds.
  EXPECT_THAT(lines[4], MatchesRegex(std::string("Took: ") + kSeconds +
                                     "s total, filter: 0\\.500s; 0 files skipped, 0 files errored\\. "
                                     "\\[GFLOPS: [0-9.inf]+, GFLOPS-Filter: 8\\.00\\]"));
  // SplitLines counts an unterminated last line the same way, so the final newline is checked
  // separately.
  EXPECT_EQ(run.out.back(), '\n');
}

TEST_F(ConverterMainTest, ModelLoadFailureWritesTheLibraryTextAndReleasesTheConverter) {
  recording_w2xc::Script script;
  // Any nonzero load answer is a failure.
  script.loadResult = 1;
  script.errorText = "cannot open noise1_model.json";
  recording_w2xc::Reset(script);

  const Outcome run = RunConverter(BatchArgv(source, destination, L"/nowhere"));

  EXPECT_EQ(run.result, 0);
  // The library's text goes to stderr with a newline added.
  EXPECT_EQ(run.err, "cannot open noise1_model.json\n");
  // The text is fetched and freed before the converter is finished, and no conversion is tried.
  EXPECT_THAT(recording_w2xc::CallNames(), ElementsAre("get_processor_list", "init_with_tta", "load_model",
                                                       "strerror", "free", "fini"));
  // Only the processor line reaches stdout; it is printed once initialisation has succeeded.
  EXPECT_EQ(run.out, "CPU: Test CPU\n");
}

TEST_F(ConverterMainTest, FailedConversionPrintsTheLibraryTextAndCountsTheFileErrored) {
  recording_w2xc::Script script;
  // A nonzero conversion answer marks the file as failed.
  script.convertResult = 3;
  script.errorText = "cannot read picture '/in/cat.jpg': Premature end of JPEG file";
  recording_w2xc::Reset(script);

  const Outcome run = RunConverter(BatchArgv(source, destination, L"/models/art"));

  EXPECT_EQ(run.result, 0);
  // Unlike a model load failure, a conversion failure prints its text on stdout and leaves stderr
  // empty.
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(recording_w2xc::CallNames(), ElementsAre("get_processor_list", "init_with_tta", "load_model",
                                                       "convert_file", "strerror", "free", "fini"));
  const auto lines = SplitLines(run.out);
  // The six lines are the CPU line, the processing line, the error text, the timing line and the
  // two summary lines.
  ASSERT_THAT(lines, SizeIs(6)) << run.out;
  EXPECT_EQ(lines[1], "Processing file [1/1] \"" + Narrow(source) + "\":");
  EXPECT_EQ(lines[2], script.errorText);
  // The timing line is still printed for a failed file.
  EXPECT_THAT(lines[3], ::testing::StartsWith("Done, took: "));
  EXPECT_THAT(lines[5], HasSubstr("0 files skipped, 1 files errored."));
}

// A result the file system refused leaves its reason for the caller; the next
// call starts without it, whatever ends that one.
TEST_F(ConverterMainTest, AResultNotWrittenLeavesTheSystemsReason) {
  recording_w2xc::Script script;
  script.convertResult = 1;
  script.writeErrno = ENOSPC;
  script.errorText = "cannot write '/out/cat.png': No space left on device";
  recording_w2xc::Reset(script);
  // The write fails, and ConverterLastWriteErrno then gives the library's errno.
  EXPECT_EQ(RunConverter(BatchArgv(source, destination, L"/models/art")).result, 0);
  EXPECT_EQ(ConverterLastWriteErrno(), ENOSPC);

  // Reset zeroes the live counters, so TearDown checks only the last of the three runs.
  script.initFails = true;
  recording_w2xc::Reset(script);
  // Initialisation fails before any conversion, yet the kept errno is already cleared, so the
  // clearing happens at the start of each call.
  RunConverter(BatchArgv(source, destination, L"/models/art"));
  EXPECT_EQ(ConverterLastWriteErrno(), 0);

  script.initFails = false;
  script.convertResult = 0;
  recording_w2xc::Reset(script);
  // A successful write also leaves zero.
  EXPECT_NE(RunConverter(BatchArgv(source, destination, L"/models/art")).result, 0);
  EXPECT_EQ(ConverterLastWriteErrno(), 0);
}

// The result is the last file's: a failure after a success gives 0.
TEST_F(ConverterMainTest, FolderWhoseLastFileFailsGivesZero) {
  folder.touch("in/dog.jpg");
  // The walk lists the folder in the file system's order, as this does.
  std::wstring last;
  // directory_iterator gives the same order the converter's walk uses, so last names the file
  // converted last.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "in"))
    last = entry.path().filename().wstring();
  recording_w2xc::Script script;
  // The recording fails only sources ending in this name; the other file succeeds.
  script.failingSource = last;
  recording_w2xc::Reset(script);

  // The trailing slash makes the output a folder.
  const Outcome run = RunConverter(BatchArgv(folder.wide("in"), folder.wide("out/"), L"/models/art"));

  // One file succeeded, but the last one failed, so the result is 0.
  EXPECT_EQ(run.result, 0);
  EXPECT_THAT(run.out, HasSubstr("0 files skipped, 1 files errored."));
  EXPECT_THAT(run.out, HasSubstr("scripted failure\n"));
}

TEST_F(ConverterMainTest, InitialisationFailureGivesZeroAndPrintsNothing) {
  recording_w2xc::Script script;
  // MakeHandle returns null without counting a handle, so no fini is expected and TearDown still
  // balances.
  script.initFails = true;
  recording_w2xc::Reset(script);

  const Outcome run = RunConverter(BatchArgv(source, destination, L"/models/art"));

  EXPECT_EQ(run.result, 0);
  // Nothing is printed, not even the processor line.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(recording_w2xc::CallNames(), ElementsAre("get_processor_list", "init_with_tta"));
}

TEST_F(ConverterMainTest, MissingInputEndsTheCallWithZeroAndAText) {
  ConverterArgv argv = BatchArgv(source, destination, L"/models/art");
  // Entry 1 held "-i". With no input key the pre-scan leaves the input empty.
  argv[1] = L"--no-input";
  const Outcome run = RunConverter(argv);

  EXPECT_EQ(run.result, 0);
  // The test checks only that some text is written, not its wording.
  EXPECT_NE(run.err, "");
  EXPECT_THAT(recording_w2xc::CallNames(), Not(::testing::Contains("convert_file")));
}

TEST_F(ConverterMainTest, SingleInputIsQueuedWithoutAnExtensionCheck) {
  // gif is not among the supported extensions.
  folder.touch("in/anim.gif");
  recording_w2xc::Script script;
  script.convertResult = 1;
  recording_w2xc::Reset(script);

  const Outcome run = RunConverter(BatchArgv(folder.wide("in/anim.gif"), destination, L"/models/art"));

  // A nonzero conversion answer means failure, so 0 shows the file reached the library.
  EXPECT_EQ(run.result, 0);  // the library's answer decides
  ASSERT_THAT(recording_w2xc::CallNames(), ::testing::Contains("convert_file"));
  EXPECT_THAT(run.out, Not(HasSubstr("Skipping")));
}

TEST_F(ConverterMainTest, ListingSwitchesReturnZeroBeforeAnyConversion) {
  ConverterArgv argv = BatchArgv(source, destination, L"/models/art");
  // Entry 5 held "--model-dir". The listing switch ends the call before initialisation.
  argv[5] = L"-l";
  Outcome run = RunConverter(argv);
  // "Test CPU" has 8 characters, so 39 spaces pad it to the field width of 47.
  EXPECT_EQ(run.result, 0);
  // "%4d: %-47s(%-10s): num_core=%d"
  EXPECT_EQ(run.out, "   0: Test CPU" + std::string(47 - 8, ' ') + "(AVX       ): num_core=8\n");
  EXPECT_THAT(recording_w2xc::CallNames(), ElementsAre("get_processor_list"));

  // A fresh record for the second switch.
  recording_w2xc::Reset();
  argv[5] = L"--list-supported-formats";
  run = RunConverter(argv);
  EXPECT_EQ(run.result, 0);
  // Here the format list prints nothing on stdout and calls nothing in the library.
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(recording_w2xc::CallNames(), ElementsAre());
}

TEST_F(ConverterMainTest, FolderInputSkipsUnsupportedFilesAndStaysOutOfSubfolders) {
  // There are five candidates: three supported pictures in mixed case, one text file, and one
  // picture in a subfolder.
  for (const char* name : {"in/a.png", "in/b.JPG", "in/c.bmp", "in/notes.txt", "in/sub/d.png"})
    folder.touch(name);
  // Removing the fixture's file leaves exactly three pictures.
  std::filesystem::remove(folder.path() / "in/cat.jpg");
  recording_w2xc::Script script;
  // The recording writes each destination it converts successfully, so the names the converter
  // chose can be checked on disk.
  script.writeOutput = true;
  recording_w2xc::Reset(script);

  const std::wstring out = folder.wide("out");  // no final '/': one is added
  const Outcome run = RunConverter(BatchArgv(folder.wide("in"), out, L"/models/art"));

  EXPECT_EQ(run.result, 1);
  EXPECT_THAT(run.out, HasSubstr("We're going to be operating in a directory. dir:" +
                                 Narrow(folder.wide("in")) + "\n"));
  EXPECT_THAT(run.out, HasSubstr("Skipping file 'notes.txt' for having an unsupported file extension (.txt)\n"));
  for (int n = 1; n <= 3; ++n)
    EXPECT_THAT(run.out, HasSubstr("Processing file [" + std::to_string(n) + "/3] \""));
  EXPECT_THAT(run.out, Not(HasSubstr("[4/")));
  EXPECT_THAT(run.out, Not(HasSubstr("sub")));
  EXPECT_THAT(run.out, HasSubstr("Processing file [1/3] \"" ));
  // notes.txt is the only skip. The subfolder is neither skipped nor processed.
  EXPECT_THAT(run.out, HasSubstr("; 1 files skipped, 0 files errored."));
  // Display names are relative to the input folder.
  EXPECT_THAT(run.out, ::testing::ContainsRegex("Processing file \\[[123]/3\\] \"a\\.png\":"));
  // Each name is the input stem, the postfix for noise 1 and scale 2.00, and the png extension,
  // also for b.JPG and c.bmp. The out folder had to be made by the converter.
  for (const char* name : {"a_[L1][x2.00].png", "b_[L1][x2.00].png", "c_[L1][x2.00].png"})
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / name)) << name;
}

TEST_F(ConverterMainTest, SkippingLinePrintsNameAndExtensionInTheAnsiCodePage) {
  // Only the extension is outside ASCII, and it is unsupported, so the file is skipped.
  folder.touch("in/notes.\u56fe");  // 图, two bytes in GBK
  TempFolder locales;
  // Building the locale may not be possible on every machine, so the test skips instead of
  // failing.
  if (!UseBuiltLocale(locales, "zh_CN", "GBK")) GTEST_SKIP() << "no GBK locale can be built here";
  const Outcome run = RunConverter(BatchArgv(folder.wide("in"), folder.wide("out"), L"/models/art"));
  // The C locale is restored right after the run, so later tests and gtest's own output use it.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");

  // The expected bytes are the name's narrow form in that locale's code page.
  EXPECT_THAT(run.out, HasSubstr("Skipping file 'notes.\xCD\xBC' for having an unsupported file "
                                 "extension (.\xCD\xBC)\n"));
}

TEST_F(ConverterMainTest, TextsTheCodePageCannotHoldNeitherFailThePictureNorTheModelFolder) {
  // A lone surrogate has no narrow form in any code page.
  const std::wstring odd = folder.wide("in/") + L"c\xD800t.jpg";
  const std::wstring oddModels = L"/models/\xD800";
  // The folder is passed both in the vector and as the separate argument. The source file itself
  // is never created.
  const Outcome run = RunConverter(BatchArgv(odd, destination, oddModels), 1, 2.0, oddModels);

  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.err, "");
  // The model folder reaches the library unchanged, in wide form.
  EXPECT_THAT(recording_w2xc::Calls()[2].texts, ElementsAre(oddModels));
  // The processing line is still printed, whatever the name turns into.
  EXPECT_THAT(run.out, HasSubstr("Processing file [1/1] \""));
}

}  // namespace
