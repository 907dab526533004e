// The HTTP client against a real server: what goes on the wire, the error
// texts, redirects, reuse of the handle, and certificate checks.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../support/refused_port.h"
#include "TestHttpServer.h"
#include "services/CurlHttpPost.h"
#include "services/CurlHttpQuery.h"

namespace {

const char kAccept[] =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8";
const char kUserAgent[] =
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/69.0.3497.100 Safari/537.36";

// Keeps what the library writes to the socket (request line, headers, body)
// and lets the tests look at the handle.
template <class Request>
class Recording : public Request {
 public:
  using Request::Request;
  // Returning 0 lets libcurl go on. Only outgoing headers and outgoing body bytes are kept, in the
  // order the library sends them.
  int onDebug(CURL*, curl_infotype type, const char* text, size_t size) override {
    if (type == CURLINFO_HEADER_OUT) headersOut += std::string(text, size);
    if (type == CURLINFO_DATA_OUT) dataOut += std::string(text, size);
    return 0;
  }
  CURL* handle() const { return this->m_curl; }
  curl_slist* headerList() const { return this->m_headers; }
  // Sets the flag the base class consults, so a transfer appears to be under way without one
  // running.
  void setPerforming(bool on) { this->m_performing = on; }
  std::string headersOut;
  std::string dataOut;
};

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Tests talk to 127.0.0.1 only, whatever proxy the machine is told to use.
class CurlHttpTest : public ::testing::Test {
 protected:
  // libcurl reads both spellings, and "*" sends every host around any proxy.
  ScopedEnv noProxy_{"no_proxy", "*"};
  ScopedEnv noProxyUpper_{"NO_PROXY", "*"};
};

TEST_F(CurlHttpTest, PostSendsTheRequestLineHeadersAndBodyByteForByte) {
  TestHttpServer server;
  server.SetAnswer("answer");
  const std::string form = "exception=a b&mcode=m&uid=&vform=1.0";
  // The second argument is the CA file and the fourth the total time limit in milliseconds, as the
  // other tests pass them.
  Recording<CCurlHttpPost> post(server.Url("/DoLoadLog.php"), "", 0, 0, true);
  post.setFormBody(form);
  ASSERT_TRUE(post.run()) << post.GetLastError();
  EXPECT_TRUE(post.isSucceeded());
  EXPECT_FALSE(post.isBusy());
  EXPECT_STREQ(post.getBody(), "answer");

  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  // The whole block is compared, so header order, Content-Length and the lack of any other header,
  // such as Expect, are all fixed.
  EXPECT_EQ(post.headersOut, "POST /DoLoadLog.php HTTP/1.1\r\n"
                             "Host: " + host + "\r\n" +
                             kAccept + "\r\n" + kUserAgent + "\r\n" +
                             "Content-Length: " + std::to_string(form.size()) + "\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "\r\n");
  EXPECT_EQ(post.dataOut, form);

  // The server read the same request.
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const ReceivedRequest& r = requests[0];
  EXPECT_EQ(r.method + " " + r.target + " " + r.version, "POST /DoLoadLog.php HTTP/1.1");
  EXPECT_EQ(r.body, form);
  // A multimap ignores the order of headers but still counts duplicates; Record has already
  // dropped httplib's connection entries.
  std::multimap<std::string, std::string> headers(r.headers.begin(), r.headers.end());
  std::multimap<std::string, std::string> expected = {
      {"Host", host},
      {"Accept", std::string(kAccept).substr(8)},
      {"User-Agent", std::string(kUserAgent).substr(12)},
      {"Content-Length", std::to_string(form.size())},
      {"Content-Type", "application/x-www-form-urlencoded"},
  };
  EXPECT_EQ(headers, expected);
}

TEST_F(CurlHttpTest, FailuresLeaveExactlyTheLibrarysText) {
  TestHttpServer plain;
  TestHttpServer tls(true);
  RefusedPort refused;
  const std::string closed = refused.Url("/DoLoadLog.php");
  struct Case {
    std::string url;
    int32_t totalMs;
    const char* text;
  } cases[] = {
      {closed, 0, "Couldn't connect to server"},
      {plain.Url("/silent/DoLoadLog.php"), 300, "Timeout was reached"},
      // Certificate checks are on: a certificate nobody vouches for is refused.
      {tls.Url("/DoLoadLog.php"), 0, "SSL peer certificate or SSH remote key was not OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CCurlHttpPost post(c.url, "", 0, c.totalMs, false);
    post.setFormBody("a=b");
    EXPECT_FALSE(post.run());
    EXPECT_EQ(std::wstring(post.GetLastError()), Wide(c.text));
    EXPECT_FALSE(post.isSucceeded());
    EXPECT_FALSE(post.isBusy());
  }
  // The handshake fails before any HTTP is sent, so the TLS server recorded nothing.
  EXPECT_TRUE(tls.Requests().empty());
}

TEST_F(CurlHttpTest, HttpsWithTheCaFileSucceeds) {
  TestHttpServer tls(true);
  tls.SetAnswer("over tls");
  CCurlHttpPost post(tls.Url("/DoLoadLog.php"), tls.certFile(), 0, 0, false);
  post.setFormBody("k=v");
  ASSERT_TRUE(post.run()) << post.GetLastError();
  EXPECT_STREQ(post.getBody(), "over tls");
  ASSERT_EQ(tls.Requests().size(), 1u);
  EXPECT_EQ(tls.Requests()[0].body, "k=v");

  // The same handle without the file goes back to the system's store, which
  // does not know the test's certificate.
  post.setCaFile("");
  EXPECT_FALSE(post.run());
  EXPECT_EQ(std::wstring(post.GetLastError()), L"SSL peer certificate or SSH remote key was not OK");
  // The count stays at 1 because the second attempt failed in the handshake.
  EXPECT_EQ(tls.Requests().size(), 1u);
}

TEST_F(CurlHttpTest, RedirectsAreNotFollowed) {
  TestHttpServer server;
  CCurlHttpQuery query(server.Url("/redirect"), "", 0, 0, false);
  ASSERT_TRUE(query.run()) << query.GetLastError();
  // "moved" is the redirect response's own body; one recorded request shows /target was never
  // asked for.
  EXPECT_STREQ(query.getBody(), "moved");
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/redirect");
}

TEST_F(CurlHttpTest, TheHandleIsReusedWithoutDuplicatedHeaders) {
  TestHttpServer server;
  Recording<CCurlHttpPost> post(server.Url("/DoLoadLog.php"), "", 0, 0, true);
  server.SetAnswer("first");
  post.setFormBody("n=1");
  ASSERT_TRUE(post.run());
  CURL* handle = post.handle();
  curl_slist* list = post.headerList();
  std::string firstHeaders = post.headersOut;

  server.SetAnswer("second");
  post.setFormBody("n=2");
  post.headersOut.clear();
  ASSERT_TRUE(post.run());
  EXPECT_EQ(post.handle(), handle);
  // The same list pointer means the headers were not rebuilt and appended a second time.
  EXPECT_EQ(post.headerList(), list);
  EXPECT_STREQ(post.getBody(), "second");  // the last request's answer only
  // Same header block, only the body differs (of equal length here).
  EXPECT_EQ(post.headersOut, firstHeaders);

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body, "n=2");
  // Each header must appear exactly once in the second request.
  for (const char* name : {"Accept", "User-Agent", "Content-Type", "Content-Length", "Host"})
    EXPECT_EQ(requests[1].headers.count(name), 1u) << name;
}

TEST_F(CurlHttpTest, PerformWhilePerformingReturnsTrueWithoutATransfer) {
  TestHttpServer server;
  Recording<CCurlHttpQuery> query(server.Url("/target"), "", 0, 0, false);
  query.setPerforming(true);
  // perform() returns true here although nothing was sent, so callers must check isBusy and
  // isSucceeded rather than this result.
  EXPECT_TRUE(query.perform());
  EXPECT_FALSE(query.isSucceeded());
  EXPECT_TRUE(query.isBusy());
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CurlHttpTest, TheWriteCallbackRefusesMissingData) {
  CCurlHttpQuery query;
  // A null data pointer gives -1, a count libcurl treats as a failed write. The second call
  // appends size times count, 2 × 2 = 4 bytes.
  EXPECT_EQ(query.onWrite(nullptr, 1, 4), -1);
  EXPECT_EQ(query.onWrite("abcd", 2, 2), 4);
  EXPECT_EQ(std::string(query.getBody(), query.getBodySize()), "abcd");
}

}  // namespace
