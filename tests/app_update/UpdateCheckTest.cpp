// The update check: the decision table with scripted answers and a
// recording launcher, the updater's exact argument list, the failure boxes,
// values that could change the updater's arguments, and its question as the
// program's real box, answered by key, or without a display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/answer_box_by_key.h"
#include "../support/soui_test_app.h"
#include "../support/test_support.h"
#include "app/ModalDlgStack.h"
#include "app/TipDialog.h"
#include "app/UpdateCheck.h"
#include "app/dialogs_testing.h"
#include "foundation/WideFormat.h"
#include "vendor/AccountModule.h"
#include "win32/debug.h"
#include "win32/drivers.h"
#include "win32/modules.h"
#include "win32/shell.h"
#include "win32/win32_testing.h"
#include "win32/windowing.h"

namespace {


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
    SetMessageBoxScript({});  // records every box; each test gives its own answers
    TakeTipDialogCalls();
  }
  void TearDown() override {
    std::filesystem::current_path(oldDir);
    SetShellLauncher(nullptr);
    SetMessageBoxScript({});
    TakeTipDialogCalls();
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
    SetMessageBoxScript(c.answers);
    EXPECT_EQ(c.started, CheckForUpdate(GetDesktopWindow(), c.manual));
    const auto calls = TakeTipDialogCalls();
    ASSERT_EQ(c.boxes.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(L"提示", calls[i].title);
      EXPECT_EQ(c.boxes[i].first, calls[i].line1);
      EXPECT_TRUE(calls[i].line2.empty());
      EXPECT_EQ(std::wstring(c.boxes[i].first == ask ? L"更新" : L"确定"), calls[i].okText);
      EXPECT_EQ(c.boxes[i].second, calls[i].cancelText);
      // The box has no icon: the real box's is checked where it shows.
      // No dialog is open and no owner registered: the stack's top is nothing.
      EXPECT_EQ(nullptr, calls[i].parent);
    }
    EXPECT_EQ(c.started ? 1u : 0u, launches.size());
  }
}

TEST_F(UpdateCheck, TheUpdaterGetsItsThreeSwitchesAsSeparateArguments) {
  Versions(L"427", L"426");
  SetMessageBoxScript({1});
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
      SetMessageBoxScript({1});
      std::wstring log;
      SetDebugOutputCapture([&log](const std::wstring& text) { log += text; });
      EXPECT_FALSE(CheckForUpdate(GetDesktopWindow(), manual));
      SetDebugOutputCapture(nullptr);
      EXPECT_NE(std::wstring::npos, log.find(f.refused)) << testing::PrintToString(log);
      const auto calls = TakeTipDialogCalls();
      // Nothing is offered; the menu's check still gets its answer.
      ASSERT_EQ(manual ? 1u : 0u, calls.size());
      if (manual) {
        EXPECT_EQ(std::wstring(L"当前已是最新版！"), calls[0].line1);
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
    SetMessageBoxScript({1, 1});
    EXPECT_FALSE(CheckForUpdate(GetDesktopWindow(), false));
    const auto calls = TakeTipDialogCalls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(std::wstring(L"Error:无法启动更新器,5"), calls[1].line1);
    EXPECT_TRUE(launches.empty()) << launches.at(0).at(0);
    std::filesystem::current_path(ProgramFolder());
  }
}

TEST_F(UpdateCheck, AnUpdaterThatCannotStartIsReportedWithTheShellsResult) {
  TempDir empty;
  std::filesystem::current_path(empty.path());
  Versions(L"427", L"426");
  SetMessageBoxScript({1, 1});
  HWND parent = GetDesktopWindow();
  EXPECT_FALSE(CheckForUpdate(parent, true));
  const auto calls = TakeTipDialogCalls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(std::wstring(L"Error:无法启动更新器,2"), calls[1].line1);
  EXPECT_EQ(L"确定", calls[1].okText);
  EXPECT_TRUE(calls[1].cancelText.empty());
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
    SetMessageBoxScript({1, 1});
    EXPECT_FALSE(CheckForUpdate(GetDesktopWindow(), false));
    const auto calls = TakeTipDialogCalls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(std::wstring(L"Error:无法启动更新器,0"), calls[1].line1);
    EXPECT_TRUE(launches.empty());
  }
  // Blanks and backslashes inside a value are one argument as they stand.
  Versions(L"427", L"426");
  AccountModule::Instance()->SetValue(L"VersionInfo", L"1.0 \\beta\\ x");
  launches.clear();
  SetMessageBoxScript({1});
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

TEST_F(UpdateCheck, WithoutADisplayTheQuestionGoesToStandardErrorAndCountsAsClosed) {
  // No answers and no window system: nobody can answer the box.
  struct Case {
    const wchar_t* force;
    bool started;  // a forced update goes ahead when its box is closed
  };
  for (const Case& c : {Case{L"", false}, Case{L"1", true}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.force)));
    Versions(L"427", L"426", c.force);
    launches.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.started, CheckForUpdate(GetDesktopWindow(), true));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("[提示] 检测到新版本，是否更新？")) << err;
    EXPECT_EQ(1u, TakeTipDialogCalls().size());
    EXPECT_EQ(c.started ? 1u : 0u, launches.size());
  }
}

// The question as the program's real box under the headless window system,
// answered by key as a person would; the box records what it showed.
class UpdateCheckShown : public UpdateCheck {
 protected:
  void SetUp() override {
    UpdateCheck::SetUp();
    Win32StartHeadlessDriver();
    app = std::make_unique<TestSouiApp>(true);
    SetTipDialogUsesToolkit(true);
    SetMessageBoxScript({});  // records every box and answers none
    TakeTipDialogCalls();
  }
  void TearDown() override {
    SetTipDialogUsesToolkit(false);
    TakeTipDialogCalls();
    EXPECT_TRUE(CModalDlgStack::Instance()->IsEmpty());
    app.reset();
    Win32UseDriver(nullptr);
    UpdateCheck::TearDown();
  }
  // Runs the check; once its box shows, the key goes to it.
  static bool CheckAnsweringWith(bool manual, UINT vk, wchar_t ch) {
    bool started = false;
    RunAnsweringTheBoxByKey(vk, ch, [&] { started = CheckForUpdate(GetDesktopWindow(), manual); });
    return started;
  }

  std::unique_ptr<TestSouiApp> app;
};

TEST_F(UpdateCheckShown, TheQuestionIsTheProgramsBoxAnsweredByKey) {
  const std::wstring upToDate = L"当前已是最新版！", ask = L"检测到新版本，是否更新？";
  struct Key {
    const char* name;
    const wchar_t* latest;
    const wchar_t* force;
    UINT vk;
    wchar_t ch;
    std::wstring line, okText, noText;
    bool started;
  };
  const std::vector<Key> keys = {
      {"Enter updates", L"427", L"", VK_RETURN, L'\r', ask, L"更新", L"取消", true},
      {"N declines", L"427", L"", 'N', L'n', ask, L"更新", L"取消", false},
      {"Escape closes", L"427", L"", VK_ESCAPE, 0x1B, ask, L"更新", L"取消", false},
      {"Escape on a forced update", L"427", L"1", VK_ESCAPE, 0x1B, ask, L"更新", L"", true},
      {"up to date", L"426", L"", VK_RETURN, L'\r', upToDate, L"确定", L"", false},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.name);
    Versions(k.latest, L"426", k.force);
    launches.clear();
    EXPECT_EQ(k.started, CheckAnsweringWith(true, k.vk, k.ch));
    const auto boxes = TakeTipDialogCalls();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"提示", boxes[0].title);
    EXPECT_EQ(k.line, boxes[0].line1);
    EXPECT_TRUE(boxes[0].line2.empty());
    EXPECT_EQ(k.okText, boxes[0].okText);
    EXPECT_EQ(k.noText, boxes[0].cancelText);
    EXPECT_EQ(nullptr, boxes[0].parent);
    EXPECT_EQ(k.started ? 1u : 0u, launches.size());
  }
}

}  // namespace
