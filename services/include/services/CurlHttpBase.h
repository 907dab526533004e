// One libcurl easy handle and the settings of its requests. The handle and
// the header list are made on the first request and reused by the later
// ones; subclasses add their own options through the curSetOpt hooks.
// Failures return false and leave a text in the last-error buffer. Only
// http and https addresses are fetched.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/UniteBase.h"

class CCurlHttpBase : public CUniteBase {
 public:
  CCurlHttpBase();
  CCurlHttpBase(const std::string& url, const std::string& caFile, int32_t connectTimeoutMs, int32_t totalTimeoutMs,
                bool verbose);
  ~CCurlHttpBase() override;

  void init() override;

  virtual bool prepare();
  virtual bool run();
  virtual bool perform();
  virtual bool cleanCurl(bool keep);
  virtual bool curSetOptPre();
  virtual bool curSetOpt();
  virtual bool curSetOptPost();
  virtual bool performPost(CURLcode result);
  virtual bool freeHeaders();
  virtual bool addHeader(const std::string& line);
  virtual bool reset();
  virtual bool initCurl();
  virtual bool initHeaders();
  virtual int onDebug(CURL* handle, curl_infotype type, const char* text, size_t size);
  virtual int64_t onWrite(const char* data, size_t size, size_t count);

  int32_t getConnectTimeout() const { return m_connectTimeoutMs; }
  void setConnectTimeout(int32_t ms) { m_connectTimeoutMs = ms; }
  int32_t getTotalTimeout() const { return m_totalTimeoutMs; }
  void setTotalTimeout(int32_t ms) { m_totalTimeoutMs = ms; }
  bool getVerbose() const { return m_verbose; }
  void setVerbose(bool verbose) { m_verbose = verbose; }
  const std::string& getUrl() const { return m_url; }
  void setUrl(const std::string& url) { m_url = url; }
  const std::string& getCaFile() const { return m_caFile; }
  void setCaFile(const std::string& path) { m_caFile = path; }
  const std::string& getProxy() const { return m_proxy; }
  void setProxy(const std::string& proxy) { m_proxy = proxy; }
  const char* getBody() const { return m_body.c_str(); }
  size_t getBodySize() const { return m_body.size(); }
  bool isSucceeded() const { return m_succeeded; }
  // The HTTP status of the last answer; 0 without one.
  long getResponseCode() const;
  // The most bytes of an answer that the body takes (0: no limit); a longer
  // answer ends the transfer with an error.
  void setBodyLimit(size_t bytes) { m_bodyLimit = bytes; }
  bool isBusy() const { return m_busy.load() || m_performing; }
  bool setBusy(bool busy) { return m_busy.exchange(busy); }

 protected:
  // The schemes a request may use (libcurl's protocol list): never local
  // files or other protocols, whatever address a setting holds.
  static constexpr const char* kAllowedProtocols = "http,https";

  // Sets one option; a refusal leaves the library's text as the last error.
  template <class T>
  bool setOption(CURLoption option, T value) {
    return checkOption(curl_easy_setopt(m_curl, option, value));
  }
  bool checkOption(CURLcode code);
  // The library's text for a code, read in the ANSI code page.
  static std::wstring CurlErrorText(CURLcode code);
  // The library's text for a failed transfer, after the last error and a line break when there is one.
  void appendErrorText(CURLcode result);
  bool setCaFileOption();

  CURL* m_curl = nullptr;
  curl_slist* m_headers = nullptr;
  int32_t m_connectTimeoutMs = 0;  // 0: the library's default
  int32_t m_totalTimeoutMs = 0;    // 0: no limit
  bool m_verbose = false;
  std::string m_url;
  std::string m_caFile;
  std::string m_body;
  std::string m_proxy;
  bool m_performing = false;
  bool m_succeeded = false;
  std::atomic<bool> m_busy{false};
  std::atomic<bool> m_inRun{false};  // a run is going on; busy may also be a queue's mark
  size_t m_bodyLimit = 0;

 private:
  static int DebugCallback(CURL* handle, curl_infotype type, char* text, size_t size, void* self);
  static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
};
