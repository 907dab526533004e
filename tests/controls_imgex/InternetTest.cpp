// The internet layer under the image window: status, body in chunks,
// redirects, web addresses only, handles of the wrong kind, and a session
// cancelled from another thread while its request waits.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "PictureServer.h"
#include "win32/errors.h"
#include "wininet/wininet.h"

namespace {

// Tests an internet layer against a local PictureServer, with one session opened in SetUp and
// closed in TearDown. Requests opened from that session are read by ReadAll in fixed-size chunks
// until a read yields no bytes, and Status fetches the numeric HTTP status. The tests cover
// followed redirects, the errors for non-web or unreachable addresses, handles of the wrong kind,
// and a session cancelled while one of its requests is blocked or still open.
class Internet : public ::testing::Test {
 protected:
  void SetUp() override {
    session = InternetOpenW(L"Microsoft Internet Explorer", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, session);
  }
  // The close must succeed even after the session has been cancelled in a test.
  void TearDown() override { EXPECT_TRUE(InternetCloseHandle(session)); }

  // The status and the whole body, read in chunks of `chunk` bytes.
  static std::string ReadAll(HINTERNET file, DWORD chunk, int* calls = nullptr) {
    std::string body;
    std::vector<char> buffer(chunk);
    for (;;) {
      DWORD got = 0;
      EXPECT_TRUE(InternetReadFile(file, buffer.data(), chunk, &got));
      if (calls) ++*calls;
      // A read that yields no bytes ends the loop whether or not it succeeded, so a failing handle
      // cannot keep the loop spinning.
      if (got == 0) return body;
      EXPECT_LE(got, chunk);
      body.append(buffer.data(), got);
    }
  }
  static DWORD Status(HINTERNET file) {
    // HTTP_QUERY_FLAG_NUMBER returns the code as a DWORD, so the buffer length is one DWORD rather
    // than room for text.
    DWORD status = 0, length = sizeof(status);
    EXPECT_TRUE(HttpQueryInfoW(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
    return status;
  }

  PictureServer server;
  HINTERNET session = nullptr;
};

TEST_F(Internet, ReadsTheWholeBodyInChunksAndTellsTheStatus) {
  const std::vector<uint8_t> blue = MakePng(8, 8, 0, 0, 255, 255);
  // "/moved" must give status 200 and the blue bytes, so the redirect is followed inside the
  // single open.
  for (const char* path : {"/blue.png", "/moved"}) {
    HINTERNET file = InternetOpenUrlW(session, server.Url(path).c_str(), nullptr, 0, INTERNET_FLAG_NEED_FILE, 0);
    ASSERT_NE(nullptr, file) << path;
    EXPECT_EQ(200u, Status(file));
    int calls = 0;
    EXPECT_EQ(std::string(blue.begin(), blue.end()), ReadAll(file, 16, &calls)) << path;
    // Chunking is proved by the call count: a 100-byte body read 16 bytes at a time takes 7 reads
    // with data plus the final empty one, 8 in all, which is more than 100 / 16 = 6.
    EXPECT_GT(calls, static_cast<int>(blue.size() / 16));
    EXPECT_TRUE(InternetCloseHandle(file));
  }
  HINTERNET missing = InternetOpenUrlW(session, server.Url("/missing").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(nullptr, missing);
  EXPECT_EQ(404u, Status(missing));
  // A 404 still has a body that reads like any other; this server sends the blue picture's bytes
  // with it.
  EXPECT_EQ(std::string(blue.begin(), blue.end()), ReadAll(missing, 1024));
  InternetCloseHandle(missing);
}

TEST_F(Internet, FailuresAreReportedWithTheirErrors) {
  struct Case {
    const wchar_t* url;
    DWORD error;
  };
  for (const Case& c : {Case{L"file:///etc/passwd", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
                        Case{L"ftp://127.0.0.1/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
                        Case{L"http://127.0.0.1:1/x", ERROR_INTERNET_CANNOT_CONNECT},
                        Case{L"", ERROR_INTERNET_INVALID_URL}}) {
    // Clearing the last error first ensures the code checked next was set by this failed open.
    SetLastError(0);
    EXPECT_EQ(nullptr, InternetOpenUrlW(session, c.url, nullptr, 0, 0, 0)) << testing::PrintToString(std::wstring(c.url));
    EXPECT_EQ(c.error, GetLastError());
  }
  // A session is not a request, and the other way round.
  DWORD got = 0;
  char b[4];
  EXPECT_FALSE(InternetReadFile(session, b, sizeof(b), &got));
  HINTERNET file = InternetOpenUrlW(session, server.Url("/red.png").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(nullptr, file);
  // A request handle given where a session belongs is refused with its own error code.
  EXPECT_EQ(nullptr, InternetOpenUrlW(file, server.Url("/red.png").c_str(), nullptr, 0, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE), GetLastError());
  InternetCloseHandle(file);
}

TEST_F(Internet, ACancelledSessionEndsWhatItsRequestWaitsFor) {
  // An open that waits for a server that never answers returns once cancelled.
  auto open = std::async(std::launch::async, [this] {
    HINTERNET file = InternetOpenUrlW(session, server.Url("/silent").c_str(), nullptr, 0, 0, 0);
    return std::pair<HINTERNET, DWORD>(file, GetLastError());
  });
  ASSERT_TRUE(server.WaitForSilentRequest());
  // The cancel from this thread must wake the open that is blocked on the async thread.
  EXPECT_TRUE(InternetCancelSession(session));
  // A safety net far above the wake-up it takes.
  if (open.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the open went on waiting";
    // Releasing the server frees an open still blocked, so open.get() below cannot hang.
    server.Release();
  }
  const auto [file, error] = open.get();
  EXPECT_EQ(nullptr, file);
  EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED), error);
  // Later calls of the session fail at once.
  EXPECT_EQ(nullptr, InternetOpenUrlW(session, server.Url("/red.png").c_str(), nullptr, 0, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED), GetLastError());
}

TEST_F(Internet, ACancelledSessionFailsTheReadsOfAnOpenRequest) {
  HINTERNET file = InternetOpenUrlW(session, server.Url("/slow").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(nullptr, file);
  char chunk[64];
  DWORD got = 0;
  // This read succeeds with data, so the failure after the cancel comes from the cancel and not
  // from the server.
  EXPECT_TRUE(InternetReadFile(file, chunk, sizeof chunk, &got));
  EXPECT_GT(got, 0u);
  EXPECT_TRUE(InternetCancelSession(session));
  EXPECT_FALSE(InternetReadFile(file, chunk, sizeof chunk, &got));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED), GetLastError());
  // A failed read reports zero bytes.
  EXPECT_EQ(0u, got);
  // Only a session is cancelled.
  EXPECT_FALSE(InternetCancelSession(file));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE), GetLastError());
  EXPECT_TRUE(InternetCloseHandle(file));
}

}  // namespace
