// Pictures and answers for the image window and the internet layer, served
// by cpp-httplib on 127.0.0.1.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../controls_anim/TestPictures.h"
#include "controls/LoadFile.h"
#include "soui/SString.h"

class PictureServer {
 public:
  PictureServer() {
    red_ = MakePng(6, 4, 255, 0, 0, 255);
    blue_ = MakePng(8, 8, 0, 0, 255, 255);
    server_.Get("/red.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(red_.begin(), red_.end()), "image/png");
    });
    server_.Get("/blue.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(blue_.begin(), blue_.end()), "image/png");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/blue.png"); });
    // A picture, but with an error status.
    server_.Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(std::string(blue_.begin(), blue_.end()), "image/png");
    });
    server_.Get("/error", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(std::string(blue_.begin(), blue_.end()), "image/png");
    });
    // A picture followed by more than the control takes.
    server_.Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
      std::string body(blue_.begin(), blue_.end());
      body.resize(SOUI::CLoadFile::kMaxBytes + 4096, '\0');
      res.set_content(body, "image/png");
    });
    server_.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    // The start of a picture, then more bytes slowly until the test lets go.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("image/png", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write(reinterpret_cast<const char*>(blue_.data()), blue_.size());
          slowStarted_ = true;
          return true;
        }
        if (release_) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string more(512, '\0');
        return sink.write(more.data(), more.size());
      });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PictureServer() {
    release_ = true;
    server_.stop();
    thread_.join();
  }
  SOUI::SStringW Url(const char* path) const {
    const std::string u = "http://127.0.0.1:" + std::to_string(port_) + path;
    return SOUI::SStringW(std::wstring(u.begin(), u.end()).c_str());
  }
  bool SlowStarted() const { return slowStarted_; }
  void Release() { release_ = true; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::vector<uint8_t> red_, blue_;
  std::atomic<bool> slowStarted_{false}, release_{false};
};

