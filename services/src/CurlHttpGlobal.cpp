#include "services/CurlHttpGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// The set-up is not safe against a second thread doing the same, so the
// flag and the call are taken together.
std::mutex g_globalLock;
bool g_globalReady = false;

}  // namespace

bool CCurlHttpGlobal::Init() {
  std::lock_guard<std::mutex> lock(g_globalLock);
  if (!g_globalReady) g_globalReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return g_globalReady;
}

bool CCurlHttpGlobal::Cleanup() {
  std::lock_guard<std::mutex> lock(g_globalLock);
  curl_global_cleanup();
  g_globalReady = false;
  return true;
}
