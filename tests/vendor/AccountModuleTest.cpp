// The account-module stand-in: defaults, config.ini over them, built addresses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_support.h"
#include "../support/bounded_call.h"

#include "vendor/AccountModule.h"

namespace fs = std::filesystem;

namespace {

// Each case works on the object Instance() returns and calls Reset on it at both ends, so values
// loaded or set by one case never reach the next; TearDown also clears the page opener that
// ServicePageOpensOnlyWebAddresses installs.
class AccountModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = AccountModule::Instance();
    module_->Reset();
  }
  void TearDown() override {
    module_->Reset();
    module_->SetPageOpener(nullptr);
  }
  // Writes the bytes in binary mode, so a byte-order mark, CRLF endings and UTF-8 reach the parser
  // exactly as given; each call overwrites the same config.ini and returns its wide path for Load.
  std::wstring WriteIni(const std::string& content) {
    fs::path p = dir_ / "config.ini";
    std::ofstream(p, std::ios::binary) << content;
    return p.wstring();
  }
  TempDir temp_;
  // Declared after temp_ on purpose: members are built in declaration order, so the folder exists
  // before dir_ copies its path.
  fs::path dir_{temp_.path()};
  AccountModule* module_ = nullptr;
};

TEST_F(AccountModuleTest, DefaultsWithoutFile) {
  // A missing file makes Load return false, and every check below shows that the defaults still
  // answer.
  EXPECT_FALSE(module_->Load((dir_ / "missing.ini").wstring().c_str()));
  AccountConfig* config = module_->GetConfig();
  EXPECT_STREQ(config->GetSiteUrl(), L"https://www.orvalo.com");
  EXPECT_STREQ(config->GetValue(L"SiteRoot"), L"https://www.orvalo.com");
  EXPECT_STREQ(config->GetValue(L"jcurl"), L"");
  EXPECT_STREQ(config->GetValue(L"squrl"), L"");
  EXPECT_STREQ(config->GetValue(L"ForceUpdate"), L"");
  EXPECT_STREQ(config->GetValue(L"no-such-key"), L"");
  EXPECT_FALSE(config->IsAdEnabled());
  EXPECT_STREQ(module_->GetProduct()->GetCurrentVersion(), L"426");
  EXPECT_STREQ(module_->GetUser()->GetUserId(), L"");
  EXPECT_EQ(module_->GetWebHelper()->GetStartupValue(0), 1);
}

TEST_F(AccountModuleTest, FileValuesOverDefaults) {
  // One file covers a byte-order mark, a comment, a section header, mixed CRLF and LF endings,
  // spaces around a value and a line with no '='; none of these may make the load fail.
  std::wstring path = WriteIni(
      "\xEF\xBB\xBF; comment\r\n[Lumivex]\r\n"
      "SiteUrl = https://example.org/站点 \r\n"
      "latestversion=500\n"
      "AdEnabled=1\n"
      "jcurl=https://example.org/jc\n"
      "ForceUpdate=2\n"
      "UserId=u42\n"
      "MachineCode=m-1\n"
      "StartupChecks=0\n"
      "LogServer=http://logs.example.org/DoLoadLog.php\n"
      "no equals sign here\n");
  ASSERT_TRUE(module_->Load(path.c_str()));
  AccountConfig* config = module_->GetConfig();
  // The spaces around the SiteUrl value are trimmed, but the UTF-8 path is kept whole.
  EXPECT_STREQ(config->GetSiteUrl(), L"https://example.org/站点");
  EXPECT_STREQ(config->GetLatestVersion(), L"500");
  EXPECT_TRUE(config->IsAdEnabled());
  EXPECT_STREQ(config->GetValue(L"jcurl"), L"https://example.org/jc");
  EXPECT_STREQ(config->GetValue(L"ForceUpdate"), L"2");
  EXPECT_STREQ(config->GetValue(L"LogServer"), L"http://logs.example.org/DoLoadLog.php");
  EXPECT_STREQ(config->GetValue(L"SiteRoot"), L"https://www.orvalo.com");  // untouched default
  EXPECT_STREQ(module_->GetUser()->GetUserId(), L"u42");
  EXPECT_STREQ(module_->GetProduct()->GetMachineCode(), L"m-1");
  // StartupChecks=0 reads back as 0 through the web helper, and only check 0 is turned off.
  EXPECT_EQ(module_->GetWebHelper()->GetStartupValue(0), 0);
  EXPECT_FALSE(config->WantsStartupChecks(0));
  EXPECT_TRUE(config->WantsStartupChecks(1));
}

// Only a regular file of at most the stated size is read: a pipe would hold
// the start (an open waits for a writer) and a link to an endless device would
// fill memory. Anything else leaves the defaults and says so on standard error.
TEST_F(AccountModuleTest, OnlyARegularFileOfBoundedSizeIsRead) {
  const std::string setting = "UserId=from-file\n";
  const std::string fifo = (dir_ / "pipe.ini").string();
  // Opening a FIFO for reading blocks until a writer appears; the /dev/zero link never ends, and a
  // folder is not a regular file.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  fs::create_symlink("/dev/zero", dir_ / "zero.ini");
  fs::create_directory(dir_ / "folder.ini");
  const size_t limit = AccountModule::kMaxConfigIniBytes;
  // atLimit is exactly kMaxConfigIniBytes bytes: the 17-byte setting, then '#' padding, so with a
  // limit of 100 there would be 83 '#'. overLimit is one byte longer.
  std::string atLimit = setting + std::string(limit - setting.size(), '#');
  std::string overLimit = atLimit + "#";
  std::ofstream(dir_ / "at-limit.ini", std::ios::binary) << atLimit;
  std::ofstream(dir_ / "over-limit.ini", std::ios::binary) << overLimit;
  struct Case {
    const char* name;
    bool read;
  } cases[] = {
      {"pipe.ini", false}, {"zero.ini", false}, {"folder.ini", false}, {"over-limit.ini", false}, {"at-limit.ini", true},
  };
  for (const Case& c : cases) {
    module_->Reset();
    const std::wstring path = (dir_ / c.name).wstring();
    bool loaded = false;
    // Standard error is captured per case, so each file's message is checked on its own.
    testing::internal::CaptureStderr();
    // Should the load open the pipe, a writer lets it go.
    const bool returned = ReturnsWithin([&] { loaded = module_->Load(path.c_str()); },
                                        [&] { close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK)); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(returned) << c.name << ": the load waited on a pipe";
    EXPECT_EQ(c.read, loaded) << c.name;
    // A refused file must leave every value at its default: UserId stays empty and SiteUrl keeps
    // its built-in value.
    EXPECT_STREQ(c.read ? L"from-file" : L"", module_->GetUser()->GetUserId()) << c.name;
    EXPECT_STREQ(module_->GetConfig()->GetSiteUrl(), L"https://www.orvalo.com") << c.name;
    if (c.read) {
      EXPECT_EQ("", err) << c.name;
    } else {
      // The refusal message must name config.ini, whatever the reason.
      EXPECT_NE(std::string::npos, err.find("config.ini")) << c.name << ": " << err;
    }
  }
}

// Start-up loads the settings in several places; a file that is refused says
// so once, not at every load. A change of its state is news again.
TEST_F(AccountModuleTest, ARefusedFileIsReportedOncePerState) {
  const fs::path ini = dir_ / "config.ini";
  const std::wstring path = ini.wstring();
  auto loadAll = [&](int times) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < times; ++i) module_->Load(path.c_str());
    return testing::internal::GetCapturedStderr();
  };
  // Counts only "config.ini:" (11 characters), so a message that names the file more than once
  // without the colon still counts as one report.
  auto lines = [](const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("config.ini"); at != std::string::npos; at = text.find("config.ini", at + 1))
      n += text.compare(at, 11, "config.ini:") == 0;
    return n;
  };
  // One byte over the limit: three loads and one report.
  std::ofstream(ini, std::ios::binary) << std::string(AccountModule::kMaxConfigIniBytes + 1, '#');
  EXPECT_EQ(lines(loadAll(3)), 1u);
  fs::remove(ini);
  fs::create_directory(ini);  // another reason: reported, once
  EXPECT_EQ(lines(loadAll(3)), 1u);
  fs::remove(ini);
  // A readable file loads silently, and this clears the remembered refusal for the step below.
  std::ofstream(ini, std::ios::binary) << "UserId=u\n";
  EXPECT_EQ(loadAll(2), "");
  // The ofstream truncates the file back to an oversized one, and the refusal counts as news
  // again.
  std::ofstream(ini, std::ios::binary) << std::string(AccountModule::kMaxConfigIniBytes + 1, '#');
  EXPECT_EQ(lines(loadAll(3)), 1u);  // refused again after it was read
}

TEST_F(AccountModuleTest, BuiltAddresses) {
  // "a b" shows that the space is percent-encoded as %20, and the slash at the end of AdPageRoot
  // is not doubled when the path is joined.
  std::wstring path = WriteIni("UserId=a b\nMachineCode=m1\nAdPageRoot=https://ad.example.org/\n");
  ASSERT_TRUE(module_->Load(path.c_str()));
  AccountWebHelper* web = module_->GetWebHelper();
  EXPECT_EQ(web->MakeAdPageUrl(L"Index/advertising?"), L"https://ad.example.org/Index/advertising?uid=a%20b&mcode=m1");
  // The JSON is percent-encoded ({ as %7B, " as %22, : as %3A, the comma as %2C, } as %7D), and a
  // '/' is inserted after a base that has none.
  EXPECT_EQ(web->MakeLoginUrl(L"{\"url\":\"x\",\"u_id\":\"1\"}", L"Index/UserLogin/key?", L"https://u.example.org"),
            L"https://u.example.org/Index/UserLogin/key?data=%7B%22url%22%3A%22x%22%2C%22u_id%22%3A%221%22%7D");
}

// A missing or unreadable file gives an empty line, because getline on a failed stream leaves it
// untouched.
std::string FirstLineOf(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// What systemd derives for the same application id, or empty without it.
std::string SystemdAppSpecificId(const char* appId) {
  // Errors are discarded. When the tool is absent, the shell prints nothing, fgets fails and the
  // result is empty. At most 63 characters are read, and trailing newlines and spaces are trimmed.
  std::string cmd = std::string("systemd-id128 machine-id --app-specific=") + appId + " 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return std::string();
  char buffer[64] = {};
  std::string out = fgets(buffer, sizeof buffer, pipe) ? buffer : "";
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The machine id itself never leaves the machine: the default machine code is
// an application-specific id keyed by it.
TEST_F(AccountModuleTest, DefaultMachineCodeIsKeyedNotTheMachineId) {
  const std::string machineId = FirstLineOf("/etc/machine-id");
  if (machineId.empty()) GTEST_SKIP() << "no /etc/machine-id";
  const std::wstring code = module_->GetProduct()->GetMachineCode();
  // Exactly 32 lowercase hexadecimal digits.
  ASSERT_EQ(code.size(), 32u);
  for (wchar_t c : code) EXPECT_TRUE(std::iswxdigit(c) && !std::iswupper(c)) << int(c);
  // The raw machine id must not appear anywhere inside the code.
  EXPECT_EQ(code.find(std::wstring(machineId.begin(), machineId.end())), std::wstring::npos);
  // Stable across loads; an empty value in the file still means this machine.
  ASSERT_TRUE(module_->Load(WriteIni("MachineCode=\n").c_str()));
  EXPECT_EQ(module_->GetProduct()->GetMachineCode(), code);
  // The same derivation as systemd's application-specific machine ids.
  const std::string systemd = SystemdAppSpecificId("f7876de35dd04dd3b265a9c01bd76c49");
  if (!systemd.empty()) {
    EXPECT_EQ(code, std::wstring(systemd.begin(), systemd.end()));
  }
}

// A text handed out stays what it was, while the same key is set again here
// or on another thread.
TEST_F(AccountModuleTest, ValueTextsStayValidWhileTheKeyChanges) {
  // The pointer `before` is taken before the second SetValue and must still read the first value
  // afterwards.
  const std::wstring first(40, L'a'), second(40, L'b');
  module_->SetValue(L"UserId", first);
  const wchar_t* before = module_->GetUser()->GetUserId();
  module_->SetValue(L"UserId", second);
  EXPECT_EQ(std::wstring(before), first);
  EXPECT_EQ(std::wstring(module_->GetUser()->GetUserId()), second);

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // The writer alternates between `first` and `second` followed by one digit from 0 to 6, so
    // every value that was really set equals `first` or starts with `second`. `torn` counts reads
    // that match neither, such as a mix of 'a' and 'b'.
    for (int i = 0; !stop; ++i) module_->SetValue(L"UserId", i % 2 ? first : second + std::to_wstring(i % 7));
  });
  int torn = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::wstring seen = module_->GetUser()->GetUserId();
    if (seen != first && seen.compare(0, second.size(), second) != 0) ++torn;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(torn, 0);
}

// Passed as &RecordOpen, so it is a plain function that records every address it receives in a
// global vector.
std::vector<std::wstring> g_opened;
bool RecordOpen(const wchar_t* url) {
  g_opened.push_back(url);
  return true;
}

TEST_F(AccountModuleTest, ServicePageOpensOnlyWebAddresses) {
  g_opened.clear();
  module_->SetPageOpener(&RecordOpen);
  AccountWebHelper* web = module_->GetWebHelper();
  // Only the https address reaches the opener. The file: and javascript: addresses are refused
  // before it is called, which is why exactly one address is recorded.
  EXPECT_TRUE(web->OpenServicePage(L"产品", L"pc_menu", 0, L"https://u.example.org"));
  EXPECT_FALSE(web->OpenServicePage(L"产品", L"pc_menu", 0, L"file:///etc"));
  EXPECT_FALSE(web->OpenServicePage(L"产品", L"pc_menu", 0, L"javascript:alert(1)"));
  ASSERT_EQ(g_opened.size(), 1u);
  // The product name is percent-encoded as UTF-8, and uid is empty because Reset left no user id.
  EXPECT_EQ(g_opened[0], L"https://u.example.org/Index/service?product=%E4%BA%A7%E5%93%81&tag=pc_menu&uid=");
}

}  // namespace
