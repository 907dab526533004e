/*
 * Implements the download calls on curl, giving each request its own easy and multi handle, both
 * driven on the caller's thread. InternetOpenUrlW configures the transfer and runs Pump until
 * OnHeader has seen the final answer's headers. InternetReadFile runs Pump again until OnBody has
 * buffered unread bytes, then copies them out. A session's Cancellation is shared with its
 * requests: InternetCancelSession sets its flag, which Pump and OnProgress check, and wakes every
 * registered multi handle out of its poll. An HTTP error status is not a failure; the caller reads
 * it with HttpQueryInfoW.
 */
#include "wininet/wininet.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/codepage.h"
#include "win32/errors.h"
#include "win32/text_convert.h"

namespace {

// Handles carry their kind so that one handed to the wrong call is refused.
enum class Kind : uint32_t { Session = 0x53455353, Request = 0x52455155, Closed = 0 };

struct Handle {
  explicit Handle(Kind k) : kind(k) {}
  // Virtual, so deleting through Handle* in InternetCloseHandle runs ~Request and frees its curl
  // handles.
  virtual ~Handle() = default;
  Kind kind;
};

// Shared by a session and its requests, so that another thread can end
// whatever they wait for: the flag stops the transfers, the wake-up ends the wait.
struct Cancellation {
  std::atomic<bool> cancelled{false};
  std::mutex lock;
  // Entries are added once the multi handle is set up and removed in ~Request before cleanup,
  // under the lock, so Cancel never wakes a freed handle.
  std::vector<CURLM*> waiting;  // the multi handles of live requests

  void Add(CURLM* multi) {
    std::lock_guard<std::mutex> guard(lock);
    waiting.push_back(multi);
  }
  void Remove(CURLM* multi) {
    std::lock_guard<std::mutex> guard(lock);
    waiting.erase(std::remove(waiting.begin(), waiting.end(), multi), waiting.end());
  }
  void Cancel() {
    // The flag is set before the wake-ups, so a woken Pump or OnProgress already sees it.
    cancelled = true;
    std::lock_guard<std::mutex> guard(lock);
    for (CURLM* multi : waiting) curl_multi_wakeup(multi);
  }
};

struct Session : Handle {
  Session() : Handle(Kind::Session) {}
  // Held through shared_ptr by each request, so it outlives a session closed before its requests.
  std::shared_ptr<Cancellation> cancellation = std::make_shared<Cancellation>();
  std::string agent;
  bool direct = false;
  std::string proxy;
};

struct Request : Handle {
  Request() : Handle(Kind::Request) {}
  ~Request() override {
    // Deregistration comes first; the easy handle is then detached from its multi handle before
    // either is cleaned up.
    if (cancellation && multi) cancellation->Remove(multi);
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  std::shared_ptr<Cancellation> cancellation;  // the session's
  std::string pending;      // received, not read yet
  // Reads advance this offset instead of erasing from the front; the buffer is emptied once
  // everything has been handed out.
  size_t pendingStart = 0;  // bytes of `pending` already handed out
  bool headersDone = false;
  bool finished = false;
  CURLcode result = CURLE_OK;
};

std::once_flag g_curlInit;

std::string ToUtf8(LPCWSTR text) { return text ? WideToCodePage(CP_UTF8, text) : std::string(); }

template <class T>
T* As(HINTERNET h, Kind kind) {
  auto* handle = static_cast<Handle*>(h);
  // Null, a handle of the other kind and a Closed handle all give null.
  if (!handle || handle->kind != kind) return nullptr;
  return static_cast<T*>(handle);
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  r->pending.append(data, size * count);
  return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  // The blank line ends a header block; an interim (1xx) answer's block and a
  // redirect's are followed by the next one.
  if (size * count == 2 && data[0] == '\r' && data[1] == '\n') {
    long code = 0;
    curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &code);
    // Examples: 100 and 301 leave headersDone false because another header block follows, while
    // 200, 304 and 404 set it.
    if (code >= 200 && (code < 300 || code >= 400 || code == 304)) r->headersDone = true;
  }
  return size * count;
}

// curl asks between its steps, and at least once a second while it waits.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes curl abort with CURLE_ABORTED_BY_CALLBACK, which ErrorFor maps to
  // ERROR_INTERNET_OPERATION_CANCELLED.
  return static_cast<Request*>(user)->cancellation->cancelled.load() ? 1 : 0;
}

DWORD ErrorFor(CURLcode code) {
  switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    // Every curl error not listed above is reported as a dropped connection.
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

// Runs the transfer until `enough` holds, it ends or the session is cancelled.
template <class Pred>
void Pump(Request* r, Pred enough) {
  while (!r->finished && !enough()) {
    if (r->cancellation->cancelled.load()) {
      r->finished = true;
      // Checked before each step, so a cancel seen here stops the transfer even without the
      // progress callback.
      r->result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int running = 0;
    if (curl_multi_perform(r->multi, &running) != CURLM_OK) {
      r->finished = true;
      r->result = CURLE_RECV_ERROR;
      break;
    }
    int queued = 0;
    // Each request's multi handle holds only one easy handle, so a DONE message is always this
    // transfer's end.
    while (CURLMsg* msg = curl_multi_info_read(r->multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        r->finished = true;
        r->result = msg->data.result;
      }
    }
    if (r->finished || enough()) break;
    // Waits at most one second for socket activity or a wake-up from Cancel.
    curl_multi_poll(r->multi, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR, DWORD) {
  // curl's global setup runs once per process, on the first session.
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  auto* s = new Session();
  s->agent = ToUtf8(agent);
  s->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
  // The proxy argument counts only for the PROXY type; the bypass list and flags are ignored.
  if (accessType == INTERNET_OPEN_TYPE_PROXY) s->proxy = ToUtf8(proxy);
  return s;
}

HINTERNET InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR, DWORD, DWORD, DWORD_PTR) {
  Session* s = As<Session>(session, Kind::Session);
  if (!s) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  const std::string address = ToUtf8(url);
  if (address.empty()) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  // A cancelled session refuses new requests.
  if (s->cancellation->cancelled.load()) {
    SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
    return nullptr;
  }
  auto* r = new Request();
  r->cancellation = s->cancellation;
  r->easy = curl_easy_init();
  r->multi = curl_multi_init();
  if (!r->easy || !r->multi) {
    // The destructor cleans up whichever handle was created; the request is not registered yet, so
    // Remove erases nothing.
    delete r;
    SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
    return nullptr;
  }
  CURL* e = r->easy;
  curl_easy_setopt(e, CURLOPT_URL, address.c_str());
  // Only web addresses, also after a redirect.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  // Keeps curl from using signals, which a multi-threaded caller needs.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 60L);
  // A transfer that stalls for half a minute has failed.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Below one byte per second for 30 seconds, curl fails with CURLE_OPERATION_TIMEDOUT, reported
  // as ERROR_INTERNET_TIMEOUT.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 30L);
  if (!s->agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, s->agent.c_str());
  // An empty proxy makes curl ignore the *_proxy variables; an explicit proxy on the next line
  // replaces it.
  if (s->direct) curl_easy_setopt(e, CURLOPT_PROXY, "");
  if (!s->proxy.empty()) curl_easy_setopt(e, CURLOPT_PROXY, s->proxy.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, r);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, r);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, r);
  // Without this, curl never calls OnProgress and cancellation is only noticed between Pump's
  // steps.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_multi_add_handle(r->multi, e);
  r->cancellation->Add(r->multi);

  // Some of the body may already be buffered when this returns.
  Pump(r, [r] { return r->headersDone; });
  if (r->finished && r->result != CURLE_OK) {
    const DWORD error = ErrorFor(r->result);
    delete r;
    SetLastError(error);
    return nullptr;
  }
  return r;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, DWORD* read) {
  Request* r = As<Request>(file, Kind::Request);
  // A null buffer is allowed only for a zero-byte read.
  if (!r || !read || (!buffer && toRead)) {
    SetLastError(r ? ERROR_INVALID_PARAMETER : ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  *read = 0;
  Pump(r, [r] { return r->pending.size() > r->pendingStart; });
  // Cancellation wins even over bytes still buffered.
  if (r->cancellation->cancelled.load()) {
    SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
    return FALSE;
  }
  const size_t available = r->pending.size() - r->pendingStart;
  // Buffered bytes are handed out before a transfer error is reported; a clean end returns TRUE
  // with *read 0.
  if (available == 0 && r->finished && r->result != CURLE_OK) {
    SetLastError(ErrorFor(r->result));
    return FALSE;
  }
  // Example: with 10 bytes pending and pendingStart 4, a read of 4 copies bytes 4–7. A following
  // read of 100 copies the last 2, reaching the end, so the buffer is cleared.
  const size_t n = std::min<size_t>(available, toRead);
  if (n) std::memcpy(buffer, r->pending.data() + r->pendingStart, n);
  r->pendingStart += n;
  if (r->pendingStart == r->pending.size()) {
    r->pending.clear();
    r->pendingStart = 0;
  }
  *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, DWORD* bufferLength, DWORD*) {
  Request* r = As<Request>(request, Kind::Request);
  if (!r) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  if (infoLevel != (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER)) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  if (!buffer || !bufferLength || *bufferLength < sizeof(DWORD)) {
    // Reports the needed size, 4 bytes, so the caller can retry.
    if (bufferLength) *bufferLength = sizeof(DWORD);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The open returned after the final answer's headers: its code stays.
  long code = 0;
  curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &code);
  // This stays 0 when no answer has been received.
  const DWORD status = static_cast<DWORD>(code);
  std::memcpy(buffer, &status, sizeof(status));
  *bufferLength = sizeof(DWORD);
  return TRUE;
}

BOOL InternetCancelSession(HINTERNET session) {
  Session* s = As<Session>(session, Kind::Session);
  if (!s) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  // The session's requests stay open; their later open and read calls fail as cancelled.
  s->cancellation->Cancel();
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  auto* h = static_cast<Handle*>(handle);
  if (!h || (h->kind != Kind::Session && h->kind != Kind::Request)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Closing a session does not close its requests; each must be closed by its own user.
  h->kind = Kind::Closed;
  delete h;
  return TRUE;
}
