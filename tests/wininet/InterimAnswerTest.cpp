// Interim (1xx) answers before the real one: the status the caller reads is
// the final one, and the body is the final answer's.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "../support/test_support.h"
#include "../support/flag.h"
#include "../support/one_client_server.h"
#include "wininet/wininet.h"

namespace {

// Answers one connection on 127.0.0.1, once the request's header block has
// arrived: first the interim answer alone, then the final one as soon as the
// client says it returned (what a client that stops at the interim answer
// does), or after a grace period (what a correct client never ends by itself).
class RawServer {
 public:
  RawServer(std::string interim, std::string final) : interim_(std::move(interim)), final_(std::move(final)) {}
  ~RawServer() { ClientReturned(); }
  std::wstring Url() const { return L"http://127.0.0.1:" + std::to_wstring(server_.port()) + L"/picture.png"; }
  void ClientReturned() { returned_.Raise(); }

 private:
  void Answer(int client) {
    OneClientServer::Send(client, interim_);
    returned_.WaitFor(std::chrono::milliseconds(100));
    OneClientServer::Send(client, final_);
  }

  std::string interim_, final_;
  Flag returned_;
  OneClientServer server_{[this](int client) { Answer(client); }};  // last: it answers with the members above
};

TEST(InternetInterimAnswer, TheStatusAndBodyAreTheFinalAnswers) {
  ScopedEnv noProxy("no_proxy", "*");
  ScopedEnv noProxyUpper("NO_PROXY", "*");
  const std::string final = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
  for (const char* interim : {"HTTP/1.1 100 Continue\r\n\r\n",
                              "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"}) {
    SCOPED_TRACE(interim);
    RawServer server(interim, final);
    HINTERNET session = InternetOpenW(L"Microsoft Internet Explorer", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, session);
    HINTERNET file = InternetOpenUrlW(session, server.Url().c_str(), nullptr, 0, INTERNET_FLAG_NEED_FILE, 0);
    server.ClientReturned();
    ASSERT_NE(nullptr, file);
    DWORD status = 0, length = sizeof(status);
    EXPECT_TRUE(HttpQueryInfoW(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
    EXPECT_EQ(200u, status);
    std::string body;
    char chunk[16];
    DWORD got = 0;
    while (InternetReadFile(file, chunk, sizeof chunk, &got) && got > 0) body.append(chunk, got);
    EXPECT_EQ("hello", body);
    EXPECT_TRUE(InternetCloseHandle(file));
    EXPECT_TRUE(InternetCloseHandle(session));
  }
}

}  // namespace
