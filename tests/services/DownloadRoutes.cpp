/*
 * Serves the download tests' routes from a TestHttpServer, with bodies produced piece by piece
 * from ContentBytes so any byte range can be checked without storing a file. Each route handler
 * records its request, then picks sizes and behaviour from the numbers in the path; the probe and
 * the body request are told apart by the User-Agent header. Two objects are shared by all requests
 * of one server: the Stall, which holds /stall/ bodies at their half, and the Gate, which counts
 * arriving /gate/ body requests. DownloadRoutes only returns a callback; the server calls it
 * before it binds, which is when the routes are registered.
 */
#include "DownloadRoutes.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Upper bound of one write to the sink. httplib calls the provider again with the next offset
// until the announced length is sent, so a large body never exists in memory at once.
constexpr size_t kPiece = 64 * 1024;

// The download client's header-only probe goes without a User-Agent, so its presence marks the
// request that wants the body.
bool IsBodyRequest(const httplib::Request& req) { return req.has_header("User-Agent"); }

// Writes the body from offset in pieces, so no body is ever held whole.
bool WritePieces(size_t offset, size_t length, httplib::DataSink& sink) {
  // Example: offset 0, length 200000 writes 65536 bytes, and the next call starts at offset 65536.
  size_t n = std::min(length, kPiece);
  std::string piece = ContentBytes(offset, n);
  return sink.write(piece.data(), piece.size());
}

void ServeSized(httplib::Response& res, size_t size) {
  res.set_content_provider(size, "application/octet-stream", WritePieces);
}

struct Gate {
  std::mutex mutex;
  std::condition_variable arrived;
  size_t count = 0;
};

}  // namespace

// The i/251 term changes the pattern every 251 bytes, so byte 0 is 7 while byte 256 is 8: a piece
// copied from the wrong multiple of 256 does not match.
char ContentByte(uint64_t i) { return static_cast<char>((i * 131 + i / 251 + 7) & 0xff); }

std::string ContentBytes(uint64_t from, uint64_t count) {
  std::string bytes(count, '\0');
  for (uint64_t i = 0; i < count; ++i) bytes[i] = ContentByte(from + i);
  return bytes;
}

void Stall::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
  released_.notify_all();
}

bool Stall::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns false after a minute without Release. open_ stays true afterwards, so later Waits
  // return at once.
  return released_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
}

TestHttpServer::Routes DownloadRoutes(size_t gateSize, std::shared_ptr<Stall> stall) {
  // Without a caller's Stall, /stall/ bodies wait the full minute and then fail.
  if (!stall) stall = std::make_shared<Stall>();
  return [gateSize, stall](httplib::Server& server, TestHttpServer& self) {
    // The name segment is not used; it only gives the client a file name to derive.
    server.Get(R"(/files/(\d+)/[^/]+)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      ServeSized(res, std::stoull(req.matches[1]));
    });
    server.Get(R"(/norange/(\d+)/[^/]+)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      // The library would answer a Range by itself; this server does not.
      const_cast<httplib::Request&>(req).ranges.clear();
      ServeSized(res, std::stoull(req.matches[1]));
    });
    server.Get(R"(/chunked/(\d+)/[^/]+)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      size_t size = std::stoull(req.matches[1]);
      res.set_chunked_content_provider("application/octet-stream", [size](size_t offset, httplib::DataSink& sink) {
        // Chunked providers get no length, so the end of the body must be signalled with done()
        // once the offset reaches the size.
        if (offset >= size) {
          sink.done();
          return true;
        }
        return WritePieces(offset, size - offset, sink);
      });
    });
    server.Get(R"(/status/(\d+)/[^/]+)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      // The code comes straight from the path; the page is sent with that status.
      res.status = std::stoi(req.matches[1]);
      res.set_content("error page", "text/plain");
    });
    server.Get(R"(/flaky/(\d+)/[^/]+)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      if (!IsBodyRequest(req)) return ServeSized(res, std::stoull(req.matches[1]));
      res.status = 503;
      res.set_content("busy", "text/plain");
    });
    server.Get(R"(/slow/(\d+)/[^/]+)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      res.set_content_provider(std::stoull(req.matches[1]), "application/octet-stream",
                               [](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                 // 1024 bytes per call after a 20 ms sleep, for example 10240
                                 // bytes take at least about 200 ms.
                                 std::string piece = ContentBytes(offset, std::min<size_t>(length, 1024));
                                 return sink.write(piece.data(), piece.size());
                               });
    });
    server.Get(R"(/disposition/[^/]+)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      res.set_header(req.get_param_value("header").c_str(), req.get_param_value("value"));
      res.set_content(ContentBytes(0, 16), "application/octet-stream");
    });
    server.Get(R"(/overlong/(\d+)/(\d+)/[^/]+)", [&self](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      // matches[1] is the size the probe is told, matches[2] the size the body request gets.
      ServeSized(res, std::stoull(req.matches[IsBodyRequest(req) ? 2 : 1]));
    });
    server.Get(R"(/badrange/(\d+)/(start|total)/[^/]+)", [&self](const httplib::Request& req,
                                                                  httplib::Response& res) {
      self.Record(req);
      size_t size = std::stoull(req.matches[1]);
      if (req.ranges.empty()) return ServeSized(res, size);
      // Only the first range's start is used; the end of the range is ignored.
      size_t from = static_cast<size_t>(req.ranges[0].first);
      const_cast<httplib::Request&>(req).ranges.clear();
      res.status = 206;
      bool wrongStart = req.matches[2] == "start";
      size_t first = wrongStart ? 0 : from;
      size_t total = wrongStart ? size : size + 1000;
      // Example with size 1000 and Range from 400: kind start sends "bytes 0-599/1000" and bytes 0
      // to 599; kind total sends "bytes 400-999/2000" and bytes 400 to 999.
      res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(first + size - from - 1) +
                                          "/" + std::to_string(total));
      res.set_content(ContentBytes(first, size - from), "application/octet-stream");
    });
    server.Get(R"(/stall/(\d+)/[^/]+)", [&self, stall](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      size_t size = std::stoull(req.matches[1]);
      if (!IsBodyRequest(req)) return ServeSized(res, size);
      res.set_content_provider(size, "application/octet-stream",
                               [size, stall](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // Example with size 1000: half is 500, the first call is cut at
                                 // 500 bytes, so the next call comes with offset 500 exactly and
                                 // waits there.
                                 size_t half = size / 2;
                                 if (offset == half && !stall->Wait()) return false;
                                 if (offset < half) length = std::min(length, half - offset);
                                 return WritePieces(offset, length, sink);
                               });
    });
    // One gate per server; its count is never reset, so once filled every later body request
    // passes at once. With the default gateSize 0 nobody waits.
    auto gate = std::make_shared<Gate>();
    server.Get(R"(/gate/(\d+)/[^/]+)", [&self, gate, gateSize](const httplib::Request& req, httplib::Response& res) {
      self.Record(req);
      if (IsBodyRequest(req)) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        ++gate->count;
        gate->arrived.notify_all();
        // Requests that come one after another never fill the gate; they
        // get 503 instead of waiting forever.
        if (!gate->arrived.wait_for(lock, std::chrono::seconds(20), [&] { return gate->count >= gateSize; })) {
          res.status = 503;
          res.set_content("gate not filled", "text/plain");
          return;
        }
      }
      ServeSized(res, std::stoull(req.matches[1]));
    });
  };
}
