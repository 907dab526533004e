/*
 * Sends debug strings to a capture callback set at run time or, when none is set, to stderr in the
 * ANSI code page. Narrow text is widened first and then goes the same way.
 */
#include "win32/debug.h"
#include "win32/win32_testing.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "win32/codepage.h"
#include "win32/text_convert.h"

namespace {

std::mutex g_captureMutex;
std::function<void(const std::wstring&)> g_capture;

}  // namespace

void SetDebugOutputCapture(std::function<void(const std::wstring&)> capture) {
  std::lock_guard<std::mutex> lock(g_captureMutex);
  g_capture = std::move(capture);
}

void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  std::function<void(const std::wstring&)> capture;
  {
    std::lock_guard<std::mutex> lock(g_captureMutex);
    // The callback is copied under the lock and called after it is released, so the callback may
    // itself call SetDebugOutputCapture or output text without blocking on g_captureMutex.
    capture = g_capture;
  }
  if (capture) {
    capture(std::wstring(text));
    return;
  }
  std::string bytes = WideToCodePage(CP_ACP, text);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  OutputDebugStringW(CodePageToWide(CP_ACP, text).c_str());
}
