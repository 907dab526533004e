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
// Every request is recorded; the probe is the request without User-Agent.
#pragma once

#include <cstdint>
#include <string>

#include "TestHttpServer.h"

// Byte i of every body.
char ContentByte(uint64_t i);
std::string ContentBytes(uint64_t from, uint64_t count);

TestHttpServer::Routes DownloadRoutes(size_t gateSize = 0);
