// The account-module stand-in: defaults, config.ini over them, built addresses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vendor/AccountModule.h"

namespace fs = std::filesystem;

namespace {

class AccountModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("account_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    module_ = AccountModule::Instance();
    module_->Reset();
  }
  void TearDown() override {
    module_->Reset();
    module_->SetPageOpener(nullptr);
    fs::remove_all(dir_);
  }
  std::wstring WriteIni(const std::string& content) {
    fs::path p = dir_ / "config.ini";
    std::ofstream(p, std::ios::binary) << content;
    return p.wstring();
  }
  fs::path dir_;
  AccountModule* module_ = nullptr;
};

TEST_F(AccountModuleTest, DefaultsWithoutFile) {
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
  EXPECT_STREQ(config->GetSiteUrl(), L"https://example.org/站点");
  EXPECT_STREQ(config->GetLatestVersion(), L"500");
  EXPECT_TRUE(config->IsAdEnabled());
  EXPECT_STREQ(config->GetValue(L"jcurl"), L"https://example.org/jc");
  EXPECT_STREQ(config->GetValue(L"ForceUpdate"), L"2");
  EXPECT_STREQ(config->GetValue(L"LogServer"), L"http://logs.example.org/DoLoadLog.php");
  EXPECT_STREQ(config->GetValue(L"SiteRoot"), L"https://www.orvalo.com");  // untouched default
  EXPECT_STREQ(module_->GetUser()->GetUserId(), L"u42");
  EXPECT_STREQ(module_->GetProduct()->GetMachineCode(), L"m-1");
  EXPECT_EQ(module_->GetWebHelper()->GetStartupValue(0), 0);
  EXPECT_FALSE(config->WantsStartupChecks(0));
  EXPECT_TRUE(config->WantsStartupChecks(1));
}

TEST_F(AccountModuleTest, BuiltAddresses) {
  std::wstring path = WriteIni("UserId=a b\nMachineCode=m1\nAdPageRoot=https://ad.example.org/\n");
  ASSERT_TRUE(module_->Load(path.c_str()));
  AccountWebHelper* web = module_->GetWebHelper();
  EXPECT_EQ(web->MakeAdPageUrl(L"Index/advertising?"), L"https://ad.example.org/Index/advertising?uid=a%20b&mcode=m1");
  EXPECT_EQ(web->MakeLoginUrl(L"{\"url\":\"x\",\"u_id\":\"1\"}", L"Index/UserLogin/key?", L"https://u.example.org"),
            L"https://u.example.org/Index/UserLogin/key?data=%7B%22url%22%3A%22x%22%2C%22u_id%22%3A%221%22%7D");
}

std::vector<std::wstring> g_opened;
bool RecordOpen(const wchar_t* url) {
  g_opened.push_back(url);
  return true;
}

TEST_F(AccountModuleTest, ServicePageOpensOnlyWebAddresses) {
  g_opened.clear();
  module_->SetPageOpener(&RecordOpen);
  AccountWebHelper* web = module_->GetWebHelper();
  EXPECT_TRUE(web->OpenServicePage(L"产品", L"pc_menu", 0, L"https://u.example.org"));
  EXPECT_FALSE(web->OpenServicePage(L"产品", L"pc_menu", 0, L"file:///etc"));
  EXPECT_FALSE(web->OpenServicePage(L"产品", L"pc_menu", 0, L"javascript:alert(1)"));
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], L"https://u.example.org/Index/service?product=%E4%BA%A7%E5%93%81&tag=pc_menu&uid=");
}

}  // namespace
