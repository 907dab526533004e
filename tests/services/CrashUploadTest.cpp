// The crash observer in this process: the report's exact body, one report
// per process, the answer or the failure in the message box (only a short
// 2xx HTTP answer counts as the answer), and the log server's settings.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "../support/refused_port.h"
#include "TestHttpServer.h"
#include "foundation/TextConvert.h"
#include "services/CrashReportForm.h"
#include "services/FaultkeepUpload.h"
#include "services/FaultkeeperDll.h"
#include "services/LogServer.h"
#include "vendor/AccountModule.h"
#include "win32/msgbox.h"
#include "win32/win32_testing.h"

namespace {

// Each test starts from the shared AccountModule singleton filled with known identifiers and one
// queued box answer, and ends with both cleared, so no setting leaks into the next test.
class CrashUploadTest : public ::testing::Test {
 protected:
  // Fixed identifiers let the expected form body be written out in full, for example
  // "mcode=3f2a9c&uid=u-17&vform=1.0.426", and the single IDOK answers the one box an upload
  // shows.
  void SetUp() override {
    account_->Reset();
    account_->SetValue(L"VersionInfo", L"1.0.426");
    account_->SetValue(L"MachineCode", L"3f2a9c");
    account_->SetValue(L"UserId", L"u-17");
    SetMessageBoxScript({IDOK});
  }
  // AccountModule::Instance() is process-wide, so later tests, including the plain TESTs below
  // that use no fixture, would otherwise see these values.
  void TearDown() override {
    SetMessageBoxScript({});
    account_->Reset();
  }
  void UseLogServer(const std::string& url) {
    account_->SetValue(L"LogServer", std::wstring(url.begin(), url.end()));
  }

  AccountModule* account_ = AccountModule::Instance();
  // Sends requests straight to the local test servers, past any proxy set in the environment.
  ScopedEnv noProxy_{"no_proxy", "*"};
};

TEST_F(CrashUploadTest, OneReportWithTheExactBodyAndTheAnswerInABox) {
  TestHttpServer server;
  server.SetAnswer("saved");
  UseLogServer(server.Url("/DoLoadLog.php"));
  CBLLFaultkeepUpload observer;
  // Characters that would split or change the form arrive as they were.
  const char* crash = "signal 11 at 0x0: a&b=c+d 100%25\r\nnext";
  // OnCrash returns 1 in every case these tests check, so success is judged only by the recorded
  // requests and boxes.
  EXPECT_EQ(observer.OnCrash(7, crash), 1);

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/DoLoadLog.php");
  // Only &, = and + are escaped in "a&b=c+d", which becomes "a%26b%3Dc%2Bd", and the % of the
  // literal "%25" is escaped again, giving "%2525". Spaces and CR LF pass through unchanged.
  EXPECT_EQ(requests[0].body,
            "exception=signal 11 at 0x0: a%26b%3Dc%2Bd 100%2525\r\nnext&mcode=3f2a9c&uid=u-17&vform=1.0.426");
  // The server decodes the body into four fields, and getting the crash text back unchanged shows
  // that the escaping round-trips.
  EXPECT_EQ(requests[0].params.size(), 4u);
  auto param = [&](const char* key) { return requests[0].params.find(key)->second; };
  EXPECT_EQ(param("exception"), crash);
  EXPECT_EQ(param("mcode"), "3f2a9c");
  EXPECT_EQ(param("uid"), "u-17");
  EXPECT_EQ(param("vform"), "1.0.426");

  auto boxes = TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"saved");
  EXPECT_EQ(boxes[0].caption, L"提示");

  // A second crash of the same process sends nothing.
  SetMessageBoxScript({IDOK});
  // The same observer sends no second report, even with another IDOK queued, so no request is made
  // and no box appears.
  EXPECT_EQ(observer.OnCrash(0, "again"), 1);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(TakeMessageBoxCalls().empty());
}

// A refused connection passes curl's error text to the box under the 错误 caption, and a null crash
// text is accepted.
TEST_F(CrashUploadTest, AFailedPostShowsTheErrorText) {
  RefusedPort closed;
  UseLogServer(closed.Url("/DoLoadLog.php"));
  CBLLFaultkeepUpload observer;
  EXPECT_EQ(observer.OnCrash(0, nullptr), 1);
  auto boxes = TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Couldn't connect to server");
  EXPECT_EQ(boxes[0].caption, L"错误");
}

// Only the total limit is lowered. The /silent route records the POST but gives no answer within
// 300 ms, so curl stops with its timeout text.
TEST_F(CrashUploadTest, TheServersTimeoutsComeFromTheSettings) {
  TestHttpServer server;
  UseLogServer(server.Url("/silent/DoLoadLog.php"));
  account_->SetValue(L"LogTotalTimeoutMs", L"300");
  CBLLFaultkeepUpload observer;
  EXPECT_EQ(observer.OnCrash(0, "x"), 1);
  auto boxes = TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Timeout was reached");
  EXPECT_EQ(server.Requests().size(), 1u);
}

// Log servers that answer with a redirect, an error page, a flood or
// something other than HTTP.
TestHttpServer::Routes BadAnswers() {
  // Each handler records the request before answering, and the number in the path picks the status
  // code or the body size.
  return [](httplib::Server& server, TestHttpServer& self) {
    server.Post(R"(/status/(\d+)/DoLoadLog\.php)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      // For example, /status/302/ answers 302 with a Location header. A client that followed it
      // would POST a second time, which the request count at the end rules out.
      res.status = std::stoi(req.matches[1]);
      res.set_header("Location", "/DoLoadLog.php");
      res.set_content("error page", "text/plain");
    });
    server.Post(R"(/big/(\d+)/DoLoadLog\.php)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      // A body of n bytes of 'a', here 10000000, far beyond the 4096-byte limit named in the
      // expected text.
      res.set_content(std::string(std::stoull(req.matches[1]), 'a'), "text/plain");
    });
    server.Post(R"(/flood/endless/DoLoadLog\.php)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      // Writes 64 KiB pieces without end, and returns sink.write's result so the stream stops once
      // the client drops the connection.
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        static const std::string piece(64 * 1024, 'a');
        return sink.write(piece.data(), piece.size());
      });
    });
  };
}

TEST_F(CrashUploadTest, OnlyAShortSuccessfulHttpAnswerIsShown) {
  TestHttpServer server(false, BadAnswers());
  TempDir dir;
  const std::string local = dir.Write("hostname", "local secret");
  const std::wstring tooLarge = L"response larger than 4096 bytes,CCurlHttpBase::onWrite\r\n";
  struct Case {
    std::string url;
    std::wstring text;  // the box's text begins with it
  } cases[] = {
      {"file://" + local, L"Unsupported protocol"},
      {server.Url("/status/302/DoLoadLog.php"), L"http status 302,CBLLFaultkeepUpload::OnCrash"},
      {server.Url("/status/500/DoLoadLog.php"), L"http status 500,CBLLFaultkeepUpload::OnCrash"},
      {server.Url("/big/10000000/DoLoadLog.php"), tooLarge},
      {server.Url("/flood/endless/DoLoadLog.php"), tooLarge},
  };
  // Only a safety net: the answers end long before.
  account_->SetValue(L"LogTotalTimeoutMs", L"3000");
  // Each case uses a fresh observer, since one observer sends only one report, and gets a fresh
  // box answer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    UseLogServer(c.url);
    SetMessageBoxScript({IDOK});
    CBLLFaultkeepUpload observer;
    EXPECT_EQ(observer.OnCrash(0, "x"), 1);
    auto boxes = TakeMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"错误");
    EXPECT_EQ(boxes[0].text.substr(0, c.text.size()), c.text) << boxes[0].text.substr(0, 200);
    // The prefix check together with this length bound shows that no large body is copied into the
    // box text.
    EXPECT_LT(boxes[0].text.size(), 200u);
  }
  EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(CrashUploadTest, ChineseTextsThroughAGbkCodePage) {
  // With LC_CTYPE on a GBK code page, crash text in that code page must reach the server as UTF-8,
  // and the UTF-8 answer must show as wide text.
  ScopedLocale gbk(LC_CTYPE, "zh_CN", "GBK");
  if (!gbk.ok()) GTEST_SKIP() << "no GBK locale (needs localedef and the locale sources)";
  TestHttpServer server;
  server.SetAnswer("\xe4\xb8\x8a\xe4\xbc\xa0\xe6\x88\x90\xe5\x8a\x9f");  // 上传成功 in UTF-8
  UseLogServer(server.Url("/DoLoadLog.php"));
  CBLLFaultkeepUpload observer;
  observer.OnCrash(0, "\xb1\xc0\xc0\xa3");  // 崩溃 in GBK
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params.find("exception")->second, "\xe5\xb4\xa9\xe6\xba\x83");
  auto boxes = TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"上传成功");
  EXPECT_EQ(boxes[0].caption, L"提示");
}

TEST_F(CrashUploadTest, FormCarriesTheAccountModulesIdentifiers) {
  account_->Reset();  // the machine code the module makes itself
  account_->SetValue(L"UserId", L"");
  // std::map keeps its keys sorted, so the body lists exception, mcode, uid and vform in that
  // order, and a null crash text gives an empty exception field.
  auto form = CrashReportForm(nullptr);
  std::map<std::string, std::string> expected = {
      {"exception", ""},
      {"mcode", Unicode2Utf8(std::wstring(account_->GetProduct()->GetMachineCode()))},
      {"uid", ""},
      {"vform", "1.0.426"},
  };
  EXPECT_EQ(form, expected);
  EXPECT_EQ(CrashReportBody(form), "exception=&mcode=" + expected["mcode"] + "&uid=&vform=1.0.426");
}

// Only &, =, + and % are escaped. For example, "%41" becomes "%2541", so the server never decodes
// it to another character, while UTF-8 bytes and CR LF pass unchanged.
TEST(CrashReportFormTest, OnlyWhatWouldBreakTheFormIsEscaped) {
  struct Case {
    const char* value;
    const char* sent;
  } cases[] = {
      {"", ""},
      {"plain text 1.0", "plain text 1.0"},
      {"a&b", "a%26b"},
      {"a=b", "a%3Db"},
      {"1+1", "1%2B1"},
      {"100%", "100%25"},
      {"%41", "%2541"},
      {"line\r\nline #?/:", "line\r\nline #?/:"},
      {"\xe5\xb4\xa9", "\xe5\xb4\xa9"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeFormValue(c.value), c.sent) << c.value;
}

// A zero, negative, non-numeric, empty, or int32-overflowing value falls back to the defaults of
// 5000 and 10000 ms, and each limit is judged separately. For example, a connect value of
// 99999999999 falls back while a total of 7 is kept.
TEST(LogServerSettingsTest, AddressAndTimeoutsFromTheSettings) {
  AccountModule* account = AccountModule::Instance();
  struct Case {
    const wchar_t* connect;
    const wchar_t* total;
    int32_t connectMs;
    int32_t totalMs;
  } cases[] = {
      {nullptr, nullptr, 5000, 10000},  // defaults
      {L"250", L"800", 250, 800},
      {L"0", L"-4", 5000, 10000},  // no limit is never taken from the file
      {L"12x", L"", 5000, 10000},
      {L"99999999999", L"7", 5000, 7},
  };
  for (const Case& c : cases) {
    // The reset before each case stops a value from the previous case carrying over, and the reset
    // after the loop does the same for later tests.
    account->Reset();
    if (c.connect) account->SetValue(L"LogConnectTimeoutMs", c.connect);
    if (c.total) account->SetValue(L"LogTotalTimeoutMs", c.total);
    LogServerSettings s = ReadLogServerSettings();
    EXPECT_EQ(s.connectTimeoutMs, c.connectMs) << (c.connect ? "set" : "unset");
    EXPECT_EQ(s.totalTimeoutMs, c.totalMs);
    EXPECT_EQ(s.url, "https://log.orvalo.com/DoLoadLog.php");
  }
  account->Reset();
}

// Two IDOK answers are queued because both the construction's load and Reload fail and show a box.
// FreeModule still returns true with nothing loaded.
TEST(FaultkeeperDllTest, AMissingModuleIsReportedAndNothingIsHeld) {
  // The test programs' folder holds no crash-dump module.
  SetMessageBoxScript({IDOK, IDOK});
  CFaultkeeperDll dll;
  EXPECT_EQ(dll.GetManager(), nullptr);
  EXPECT_FALSE(dll.Reload());
  EXPECT_TRUE(dll.FreeModule());
  auto boxes = TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, L"无法加载DLL,faultkeeper.dll");
    EXPECT_EQ(box.caption, L"提示");
  }
  SetMessageBoxScript({});
}

}  // namespace
