// A real HTTP server for the tests: cpp-httplib on 127.0.0.1, on a free
// port, plain or with TLS from a self-signed certificate made for the test.
// Every request is recorded.
//   POST /DoLoadLog.php, */DoLoadLog.php  answers with answer() (status 200)
//   GET  /redirect                        302 to /target
//   GET  /target                          "target"
//   any  /silent/...                      reads the request and never answers
//                                         until the server goes
// A test may add routes of its own, registered before the server starts.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_support.h"

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::string version;
  httplib::Headers headers;  // without the server's own REMOTE_/LOCAL_ entries
  std::string body;
  httplib::Params params;
};

class TestHttpServer {
 public:
  using Routes = std::function<void(httplib::Server&, TestHttpServer&)>;
  explicit TestHttpServer(bool tls = false, const Routes& routes = {});
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  // "http(s)://127.0.0.1:<port>" followed by path.
  std::string Url(const std::string& path) const;
  // The certificate (PEM) that a client must trust; empty for plain http.
  const std::string& certFile() const { return certFile_; }

  void SetAnswer(const std::string& answer);
  std::vector<ReceivedRequest> Requests();
  // Waits (without a time limit of its own) until n requests have arrived.
  void WaitForRequests(size_t n);
  void Record(const httplib::Request& req);

 private:

  TempDir dir_;
  std::string certFile_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ReceivedRequest> requests_;
  std::string answer_ = "received";
  bool closing_ = false;
};

