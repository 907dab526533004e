// Pictures and answers for the image window and the internet layer, served
// by cpp-httplib on 127.0.0.1.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_pictures.h"
#include "../support/flag.h"
#include "../support/flat_png.h"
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
        if (release_.Raised()) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string more(512, '\0');
        return sink.write(more.data(), more.size());
      });
    });
    // Takes the request and says nothing until the test lets go.
    server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      silentStarted_.Raise();
      release_.Wait();
      res.status = 204;
    });
    // A whole picture of 5000 x 4000 pixels in a few kilobytes.
    server_.Get("/vast.png", [](const httplib::Request&, httplib::Response& res) {
      const std::vector<uint8_t> png = MakeFlatPng(5000, 4000);
      res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    // A header that states 10000 x 10000 pixels, and no pixels after it.
    server_.Get("/claims-vast.png", [](const httplib::Request&, httplib::Response& res) {
      const std::vector<uint8_t> png = MakeFlatPng(10000, 10000, FlatPngBody::Cut);
      res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    // Larger than the control in both directions.
    server_.Get("/large.png", [](const httplib::Request&, httplib::Response& res) {
      const std::vector<uint8_t> png = MakePng(400, 200, 0, 128, 0, 255);
      res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PictureServer() {
    Release();
    server_.stop();
    thread_.join();
  }
  SOUI::SStringW Url(const char* path) const {
    const std::string u = "http://127.0.0.1:" + std::to_string(port_) + path;
    return SOUI::SStringW(std::wstring(u.begin(), u.end()).c_str());
  }
  bool SlowStarted() const { return slowStarted_; }
  // Waits until a request to "/silent" has arrived.
  bool WaitForSilentRequest() { return silentStarted_.WaitFor(std::chrono::seconds(60)); }
  void Release() { release_.Raise(); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::vector<uint8_t> red_, blue_;
  std::atomic<bool> slowStarted_{false};
  Flag silentStarted_, release_;
};

