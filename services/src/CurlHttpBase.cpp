/*
 * Runs one libcurl easy transfer through a fixed order of hooks that subclasses override. run
 * marks the object busy, and perform calls prepare (reset, handle, default headers), then
 * curSetOptPre, curSetOpt and curSetOptPost, performs, and lets performPost judge the outcome. The
 * easy handle and header list outlive a request and are freed only by the destructor or
 * cleanCurl(false). Errors gather in the last-error text, and the body gathers in memory through
 * WriteCallback.
 */
#include "services/CurlHttpBase.h"

#include "foundation/DebugStr.h"
#include "foundation/TextConvert.h"
#include "foundation/UrlUtil.h"
#include "services/CurlHttpGlobal.h"

namespace {

const char* const kDefaultHeaders[] = {
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8",
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/69.0.3497.100 Safari/537.36",
};

}  // namespace

std::wstring CCurlHttpBase::CurlErrorText(CURLcode code) {
  return Acsi2WideByte(std::string(curl_easy_strerror(code)));
}

CCurlHttpBase::CCurlHttpBase() { init(); }

CCurlHttpBase::CCurlHttpBase(const std::string& url, const std::string& caFile, int32_t connectTimeoutMs,
                             int32_t totalTimeoutMs, bool verbose) {
  init();
  m_url = url;
  m_caFile = caFile;
  m_connectTimeoutMs = connectTimeoutMs;
  m_totalTimeoutMs = totalTimeoutMs;
  m_verbose = verbose;
}

CCurlHttpBase::~CCurlHttpBase() {
  if (m_headers) curl_slist_free_all(m_headers);
  if (m_curl) curl_easy_cleanup(m_curl);
}

// Calls the global set-up on every construction; after the first call it finds the set-up already
// done.
void CCurlHttpBase::init() {
  CCurlHttpGlobal::Init();
  m_curl = nullptr;
  m_headers = nullptr;
  m_connectTimeoutMs = 0;
  m_totalTimeoutMs = 0;
  m_verbose = false;
  m_performing = false;
  m_succeeded = false;
  m_busy = false;
}

// reset keeps the handle and header list, so a second request reuses both; each step runs only if
// the one before it succeeded.
bool CCurlHttpBase::prepare() { return reset() && initCurl() && initHeaders(); }

bool CCurlHttpBase::run() {
  m_inRun = true;
  m_busy = true;
  bool ok = perform();
  m_busy = false;
  m_inRun = false;
  return ok;
}

bool CCurlHttpBase::perform() {
  // A call made while a transfer is going on reports success without starting a second one.
  if (m_performing) return true;
  if (!prepare()) return false;
  if (!curSetOptPre() || !curSetOpt() || !curSetOptPost()) return false;
  m_performing = true;
  CURLcode result = curl_easy_perform(m_curl);
  // performPost runs before the result is checked, so it sees failed transfers too.
  bool after = performPost(result);
  if (result != CURLE_OK) {
    appendErrorText(result);
    m_performing = false;
    return false;
  }
  m_performing = false;
  if (!after) return false;
  m_succeeded = true;
  return true;
}

// Joins the new text to any earlier error with CRLF: "A" followed by code text "B" gives "A\r\nB".
// The text goes in as a %s argument, so a '%' in it is not read as a format.
void CCurlHttpBase::appendErrorText(CURLcode result) {
  std::wstring text = CurlErrorText(result);
  std::wstring old = getLastError();
  if (!old.empty()) text = old + L"\r\n" + text;
  setLastError(L"%s", text.c_str());
}

// With keep set nothing is freed; reset relies on this to keep the handle.
bool CCurlHttpBase::cleanCurl(bool keep) {
  if (keep) return true;
  freeHeaders();
  if (m_curl) curl_easy_cleanup(m_curl);
  m_curl = nullptr;
  return true;
}

bool CCurlHttpBase::checkOption(CURLcode code) {
  if (code == CURLE_OK) return true;
  setLastError(L"%s", CurlErrorText(code).c_str());
  return false;
}

// The chain stops at the first option that fails, and that option's error text stays. A zero
// timeout sets no option, and the header list is attached only when it holds lines.
bool CCurlHttpBase::curSetOptPre() {
  // No redirects are followed and no cookies are kept: those options are
  // never set.
  return setOption(CURLOPT_PROTOCOLS_STR, kAllowedProtocols) &&
         setOption(CURLOPT_PROXY, m_proxy.empty() ? nullptr : m_proxy.c_str()) &&
         setOption(CURLOPT_VERBOSE, m_verbose ? 1L : 0L) &&
         setOption(CURLOPT_DEBUGFUNCTION, m_verbose ? &CCurlHttpBase::DebugCallback : nullptr) &&
         setOption(CURLOPT_DEBUGDATA, m_verbose ? this : nullptr) &&
         setOption(CURLOPT_URL, UrlNormalize(m_url).c_str()) &&
         setOption(CURLOPT_READFUNCTION, static_cast<curl_read_callback>(nullptr)) &&
         setOption(CURLOPT_WRITEFUNCTION, &CCurlHttpBase::WriteCallback) &&
         setOption(CURLOPT_WRITEDATA, this) &&
         // Peers are always checked; a CA file replaces the default store.
         setOption(CURLOPT_SSL_VERIFYPEER, 1L) &&
         setCaFileOption() &&
         setOption(CURLOPT_NOSIGNAL, 1L) &&
         (m_connectTimeoutMs == 0 || setOption(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeoutMs))) &&
         (m_totalTimeoutMs == 0 || setOption(CURLOPT_TIMEOUT_MS, static_cast<long>(m_totalTimeoutMs))) &&
         (!m_headers || setOption(CURLOPT_HTTPHEADER, m_headers));
}

bool CCurlHttpBase::setCaFileOption() {
  if (!m_caFile.empty()) return setOption(CURLOPT_CAINFO, m_caFile.c_str());
  // The library's own bundle, named again so that a file set by an earlier
  // request on this handle does not stay (a null path would mean no bundle
  // at all in some versions).
  char* builtIn = nullptr;
  // When the library names no bundle, the CA option is left as it is and the step still succeeds.
  if (curl_easy_getinfo(m_curl, CURLINFO_CAINFO, &builtIn) != CURLE_OK || !builtIn) return true;
  std::string path = builtIn;
  return setOption(CURLOPT_CAINFO, path.c_str());
}

bool CCurlHttpBase::curSetOpt() { return true; }

bool CCurlHttpBase::curSetOptPost() { return true; }

bool CCurlHttpBase::performPost(CURLcode) { return true; }

bool CCurlHttpBase::freeHeaders() {
  if (m_headers) curl_slist_free_all(m_headers);
  m_headers = nullptr;
  return true;
}

bool CCurlHttpBase::addHeader(const std::string& line) {
  curl_slist* grown = curl_slist_append(m_headers, line.c_str());
  if (!grown) return false;  // the list keeps the lines it had
  m_headers = grown;
  return true;
}

// Clears the error, the body and both result flags; the handle and header list stay.
bool CCurlHttpBase::reset() {
  setLastError(L"");
  cleanCurl(true);
  m_body.clear();
  m_performing = false;
  m_succeeded = false;
  return true;
}

bool CCurlHttpBase::initCurl() {
  if (m_curl) return true;
  m_curl = curl_easy_init();
  if (m_curl) return true;
  setLastError(L"Error:无法初始化curl,CCurlHttpBase::initCurl");
  return false;
}

bool CCurlHttpBase::initHeaders() {
  if (m_headers) return true;
  // A line that cannot be appended is skipped, so prepare can succeed with fewer default headers.
  for (const char* line : kDefaultHeaders) addHeader(line);
  return true;
}

int CCurlHttpBase::onDebug(CURL*, curl_infotype type, const char* text, size_t size) {
  std::wstring wide = Acsi2WideByte(std::string(text ? text : "", text ? size : 0));
  CDebugStr::PrintLine(L"Type:%d,%s", static_cast<int>(type), wide.c_str());
  return 0;
}

// 0 stands for no status known: no handle yet, or the query failed.
long CCurlHttpBase::getResponseCode() const {
  long code = 0;
  if (!m_curl || curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) return 0;
  return code;
}

// A limit of 0 means no limit. With a limit of 10, 8 bytes held and 4 arriving, 12 > 10, so the
// chunk is refused and nothing of it is kept.
int64_t CCurlHttpBase::onWrite(const char* data, size_t size, size_t count) {
  if (!data) return -1;
  if (m_bodyLimit > 0 && m_body.size() + size * count > m_bodyLimit) {
    setLastError(L"response larger than %llu bytes,%s", static_cast<unsigned long long>(m_bodyLimit),
                 L"CCurlHttpBase::onWrite");
    return -1;
  }
  m_body.append(data, size * count);
  return static_cast<int64_t>(size * count);
}

// self is the object set as DEBUGDATA in curSetOptPre, which happens only when verbose.
int CCurlHttpBase::DebugCallback(CURL* handle, curl_infotype type, char* text, size_t size, void* self) {
  return static_cast<CCurlHttpBase*>(self)->onDebug(handle, type, text, size);
}

size_t CCurlHttpBase::WriteCallback(char* data, size_t size, size_t count, void* self) {
  // -1 is not the size handed in, so the library ends the transfer with an error.
  return static_cast<size_t>(static_cast<CCurlHttpBase*>(self)->onWrite(data, size, count));
}
