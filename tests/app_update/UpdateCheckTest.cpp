// The update check: the decision table with scripted answers and a
// recording launcher, the updater's exact argument list, the failure boxes,
// and values that could change the updater's arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "app/SDlgTip.h"
#include "app/UpdateCheck.h"
#include "foundation/WideFormat.h"
#include "vendor/AccountModule.h"
#include "win32/debug.h"
#include "win32/modules.h"
#include "win32/shell.h"
#include "win32/windowing.h"

namespace {

using SOUI::SDlgTip;

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    AccountModule::Instance()->Reset();
    SetShellLauncher([this](const std::vector<std::string>& argv, const std::string&) {
      launches.push_back(argv);
      return true;
    });
    oldDir = std::filesystem::current_path();
    // Start-up makes the program folder current; the updater lies there.
    std::filesystem::current_path(ProgramFolder());
    SDlgTip::TakeTestCalls();
  }
  void TearDown() override {
    std::filesystem::current_path(oldDir);
    SetShellLauncher(nullptr);
    SDlgTip::SetTestScript({});
    SDlgTip::TakeTestCalls();
    AccountModule::Instance()->Reset();
  }
  static void Versions(const wchar_t* latest, const wchar_t* current, const wchar_t* force = L"") {
    AccountModule* a = AccountModule::Instance();
    a->SetValue(L"LatestVersion", latest);
    a->SetValue(L"CurrentVersion", current);
    a->SetValue(L"ForceUpdate", force);
    a->SetValue(L"VersionInfo", L"1.0.427");
  }
  static std::string Exe() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

  std::vector<std::vector<std::string>> launches;
  std::filesystem::path oldDir;
};

struct Case {
  const char* name;
  const wchar_t* latest;
  const wchar_t* current;
  const wchar_t* force;
  bool manual;
  std::vector<int> answers;
  // What the user sees: the line of each box and its second button.
  std::vector<std::pair<std::wstring, std::wstring>> boxes;
  bool started;
};

TEST_F(UpdateCheck, DecisionTable) {
  const std::wstring upToDate = L"当前已是最新版！", ask = L"检测到新版本，是否更新？";
  const std::vector<Case> cases = {
      {"equal, manual", L"426", L"426", L"", true, {1}, {{upToDate, L""}}, false},
      {"equal, silent", L"426", L"426", L"", false, {}, {}, false},
      {"newer, manual, update", L"427", L"426", L"", true, {1}, {{ask, L"取消"}}, true},
      {"newer, silent, update", L"427", L"426", L"", false, {1}, {{ask, L"取消"}}, true},
      {"newer, cancelled", L"427", L"426", L"", true, {2}, {{ask, L"取消"}}, false},
      {"newer, closed", L"427", L"426", L"", false, {8}, {{ask, L"取消"}}, false},
      {"older, manual", L"425", L"426", L"", true, {1}, {{upToDate, L""}}, false},
      {"older, silent", L"425", L"426", L"", false, {}, {}, false},
      // Versions are three-digit codes; a text of another form offers nothing.
      {"4.2.10 against 4.2.6", L"4.2.10", L"4.2.6", L"", true, {1}, {{upToDate, L""}}, false},
      {"4.2.7 against 4.2.6", L"4.2.7", L"4.2.6", L"", false, {1}, {}, false},
      {"four digits", L"4261", L"426", L"", false, {1}, {}, false},
      {"999 against 426", L"999", L"426", L"", false, {1}, {{ask, L"取消"}}, true},
      {"100 against 099", L"100", L"099", L"", false, {1}, {{ask, L"取消"}}, true},
      {"empty latest, manual", L"", L"426", L"", true, {1}, {{upToDate, L""}}, false},
      {"empty latest, silent", L"", L"426", L"1", false, {}, {}, false},
      // Forced: one button, and closing the box still updates.
      {"forced, closed", L"427", L"426", L"1", false, {8}, {{ask, L""}}, true},
      {"forced 0 is not forced", L"427", L"426", L"0", true, {8}, {{ask, L"取消"}}, false},
      {"forced text is not forced", L"427", L"426", L"yes", true, {8}, {{ask, L"取消"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Versions(c.latest, c.current, c.force);
    launches.clear();
    SDlgTip::SetTestScript(c.answers);
    EXPECT_EQ(c.started, CheckForUpdate(GetDesktopWindow(), c.manual));
    const auto calls = SDlgTip::TakeTestCalls();
    ASSERT_EQ(c.boxes.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(std::wstring(L"提示"), calls[i].title.c_str());
      ASSERT_EQ(1u, calls[i].lines.size());
      EXPECT_EQ(c.boxes[i].first, calls[i].lines[0].c_str());
      EXPECT_EQ(std::wstring(c.boxes[i].first == ask ? L"更新" : L"确定"), calls[i].okText.c_str());
      EXPECT_EQ(c.boxes[i].second, calls[i].noText.c_str());
      EXPECT_TRUE(calls[i].icon.IsEmpty());
      // No dialog is open and no owner registered: the stack's top is nothing.
      EXPECT_EQ(nullptr, calls[i].parent);
    }
    EXPECT_EQ(c.started ? 1u : 0u, launches.size());
  }
}

TEST_F(UpdateCheck, TheUpdaterGetsItsThreeSwitchesAsSeparateArguments) {
  Versions(L"427", L"426");
  SDlgTip::SetTestScript({1});
  ASSERT_TRUE(CheckForUpdate(GetDesktopWindow(), true));
  ASSERT_EQ(1u, launches.size());
  const std::vector<std::string> expected = {ProgramFolder() + "/Varnup", "/appfile=" + Exe(),
                                             "/ppid=" + std::to_string(getpid()), "/verinfo=1.0.427"};
  EXPECT_EQ(expected, launches[0]);
}

TEST_F(UpdateCheck, VersionsNotOfThreeDigitsAreRefusedWithALogLine) {
  struct Form {
    const wchar_t* latest;
    const wchar_t* current;
    const wchar_t* refused;  // what the log line names
  };
  const std::vector<Form> forms = {
      {L"4.2.7", L"426", L"4.2.7"},  {L"427", L"4.2.6", L"4.2.6"}, {L"4261", L"426", L"4261"},
      {L"42", L"426", L"42"},        {L"42a", L"426", L"42a"},     {L" 427", L"426", L" 427"},
      {L"427", L"426 ", L"426 "},    {L"+27", L"026", L"+27"},     {L"\x0664\x0662\x0667", L"426", L"\x0664\x0662\x0667"},
      {L"", L"426", L"LatestVersion"},
  };
  for (const Form& f : forms) {
    for (bool manual : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(f.latest) + L" / " + f.current) + (manual ? " manual" : " silent"));
      Versions(f.latest, f.current);
      launches.clear();
      SDlgTip::SetTestScript({1});
      std::wstring log;
      SetDebugOutputCapture([&log](const std::wstring& text) { log += text; });
      EXPECT_FALSE(CheckForUpdate(GetDesktopWindow(), manual));
      SetDebugOutputCapture(nullptr);
      EXPECT_NE(std::wstring::npos, log.find(f.refused)) << testing::PrintToString(log);
      const auto calls = SDlgTip::TakeTestCalls();
      // Nothing is offered; the menu's check still gets its answer.
      ASSERT_EQ(manual ? 1u : 0u, calls.size());
      if (manual) {
        EXPECT_EQ(std::wstring(L"当前已是最新版！"), calls[0].lines.at(0).c_str());
      }
      EXPECT_TRUE(launches.empty());
    }
  }
}

TEST_F(UpdateCheck, AnUpdaterThatIsNotAProgramIsNeverHandedToTheFileOpener) {
  for (mode_t mode : {0644, 0755}) {
    SCOPED_TRACE(mode);
    // Outside the program folder, or without its run bit, "Varnup" is a file, not our updater.
    TempDir folder;
    const std::string file = folder.Write("Varnup", "#!/bin/sh\n");
    chmod(file.c_str(), mode);
    std::filesystem::current_path(folder.path());
    Versions(L"427", L"426");
    launches.clear();
    SDlgTip::SetTestScript({1, 1});
    EXPECT_FALSE(CheckForUpdate(GetDesktopWindow(), false));
    const auto calls = SDlgTip::TakeTestCalls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(std::wstring(L"Error:无法启动更新器,5"), calls[1].lines.at(0).c_str());
    EXPECT_TRUE(launches.empty()) << launches.at(0).at(0);
    std::filesystem::current_path(ProgramFolder());
  }
}

TEST_F(UpdateCheck, AnUpdaterThatCannotStartIsReportedWithTheShellsResult) {
  TempDir empty;
  std::filesystem::current_path(empty.path());
  Versions(L"427", L"426");
  SDlgTip::SetTestScript({1, 1});
  HWND parent = GetDesktopWindow();
  EXPECT_FALSE(CheckForUpdate(parent, true));
  const auto calls = SDlgTip::TakeTestCalls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(std::wstring(L"Error:无法启动更新器,2"), calls[1].lines.at(0).c_str());
  EXPECT_EQ(std::wstring(L"确定"), calls[1].okText.c_str());
  EXPECT_TRUE(calls[1].noText.IsEmpty());
  EXPECT_EQ(parent, calls[1].parent);
  EXPECT_TRUE(launches.empty());
}

TEST_F(UpdateCheck, ValuesThatWouldChangeTheUpdatersArgumentsAreRefused) {
  // An empty one too: the updater refuses it and would end at once.
  for (const wchar_t* verinfo : {L"1.0\" /appfile=\"/tmp/evil", L"1.0\n/ppid=1", L"1.0\r", L"C:\\dir\\", L""}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(verinfo)));
    Versions(L"427", L"426");
    AccountModule::Instance()->SetValue(L"VersionInfo", verinfo);
    launches.clear();
    SDlgTip::SetTestScript({1, 1});
    EXPECT_FALSE(CheckForUpdate(GetDesktopWindow(), false));
    const auto calls = SDlgTip::TakeTestCalls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(std::wstring(L"Error:无法启动更新器,0"), calls[1].lines.at(0).c_str());
    EXPECT_TRUE(launches.empty());
  }
  // Blanks and backslashes inside a value are one argument as they stand.
  Versions(L"427", L"426");
  AccountModule::Instance()->SetValue(L"VersionInfo", L"1.0 \\beta\\ x");
  launches.clear();
  SDlgTip::SetTestScript({1});
  ASSERT_TRUE(CheckForUpdate(GetDesktopWindow(), false));
  ASSERT_EQ(1u, launches.size());
  EXPECT_EQ("/verinfo=1.0 \\beta\\ x", launches[0].back());
}

TEST(WideFormatting, CountsThenFormats) {
  EXPECT_EQ(L"Error:无法启动更新器,2", FormatWide(L"Error:无法启动更新器,%d", 2));
  EXPECT_EQ(L"a 文字 b", FormatWide(L"a %s b", L"文字"));
  EXPECT_EQ(L"", FormatWide(L""));
  EXPECT_EQ(std::wstring(5000, L'x'), FormatWide(L"%s", std::wstring(5000, L'x').c_str()));
  EXPECT_EQ(L"4242", IntToWide(4242));
  EXPECT_EQ(L"-2147483648", IntToWide(INT32_MIN));
  EXPECT_EQ(L"0", IntToWide(0));
}

TEST(VersionOrder, CodeUnitsDecide) {
  EXPECT_GT(CompareVersionText(L"427", L"426"), 0);
  EXPECT_EQ(0, CompareVersionText(L"426", L"426"));
  EXPECT_LT(CompareVersionText(L"4.2.10", L"4.2.6"), 0);
  EXPECT_GT(CompareVersionText(L"4.2.6a", L"4.2.6"), 0);
  EXPECT_LT(CompareVersionText(L"", L"426"), 0);
  // By UTF-16 units, not by code points: a surrogate pair sorts below U+E000.
  EXPECT_LT(CompareVersionText(std::wstring(1, wchar_t(0x1F600)), std::wstring(1, wchar_t(0xE000))), 0);
}

}  // namespace
