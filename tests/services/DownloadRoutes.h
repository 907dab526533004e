// Routes of the download tests, added to TestHttpServer. <n> is the size in
// bytes, <name> the file name the address ends in; bodies are ContentBytes.
//   GET /files/<n>/<name>     with Content-Length; ranges honoured (206)
//   GET /norange/<n>/<name>   with Content-Length; a Range is ignored (200)
//   GET /chunked/<n>/<name>   chunked, without Content-Length
//   GET /status/<code>/<name> that status with a short page
//   GET /flaky/<n>/<name>     the header-only probe is answered, the body
//                             request gets 503 with a page
//   GET /slow/<n>/<name>      1 KiB per 20 ms while the client reads
//   GET /disposition/<name>   ?header=<header name>&value=<value>, 16 bytes
//   GET /gate/<n>/<name>      body requests wait until `gateSize` of them
//                             have arrived (the header-only probe does not)
//   GET /overlong/<n>/<m>/<name>  the probe announces n bytes, the body
//                             request sends m
//   GET /badrange/<n>/<kind>/<name>  a Range is answered with 206 and a wrong
//                             Content-Range: kind "start" sends the file from
//                             byte 0 instead, kind "total" names a total of
//                             n + 1000 (another version of the file)
//   GET /stall/<n>/<name>     the body request sends the first half, then
//                             waits until the Stall is released
// Every request is recorded; the probe is the request without User-Agent.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "TestHttpServer.h"

// Byte i of every body.
char ContentByte(uint64_t i);
std::string ContentBytes(uint64_t from, uint64_t count);

// Holds the stalled bodies of /stall/ until released; a stalled body gives up
// after a minute, so a failing test never hangs the server.
class Stall {
 public:
  void Release();
  // Waits until released (true) or the minute has passed (false).
  bool Wait();

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

TestHttpServer::Routes DownloadRoutes(size_t gateSize = 0, std::shared_ptr<Stall> stall = nullptr);
