// Fixed HTML pages served over HTTP on 127.0.0.1, on a free port; a path
// ending in ".bin" is served as a file to save, not to show.
#pragma once

#include <httplib.h>

#include <map>
#include <string>
#include <thread>

using Pages = std::map<std::string, std::string>;

// Listening from construction (the socket is bound and listening before the
// serving thread starts).
class PageServer {
 public:
  explicit PageServer(Pages pages) : pages_(std::move(pages)) {
    for (const auto& [path, html] : pages_)
      server_.Get(path, [&path, &html](const httplib::Request&, httplib::Response& res) {
        if (path.ends_with(".bin")) {
          res.set_header("Content-Disposition", "attachment; filename=\"saved.bin\"");
          res.set_content(html, "application/octet-stream");
        } else {
          res.set_content(html, "text/html; charset=utf-8");
        }
      });
    // One request per connection: no idle keep-alive holds the server's end.
    server_.set_keep_alive_max_count(1);
    // A connection the engine opened and never used (a view gone mid-load)
    // holds the server's stop no longer than this.
    server_.set_keep_alive_timeout(1);
    server_.set_read_timeout(1, 0);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PageServer() {
    server_.stop();
    thread_.join();
  }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return Origin() + path; }

 private:
  std::map<std::string, std::string> pages_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};
