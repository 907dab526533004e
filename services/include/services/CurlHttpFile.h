// One file downloaded over HTTP into a local file, optionally resumed. The
// request probes the remote size first, checks the free space of the local
// volume, and only then opens the local file. The bytes go to
// "<local path>.part" and the finished file is renamed to the local path,
// so a failed or cancelled download never leaves a file under that name;
// resuming continues from the ".part" file. Without a local path the bytes
// are kept in the body. No download takes more bytes than the probe
// announced; a server whose probe names no length is refused ("remote file
// size unknown") before any body is asked for.
//
// The ".part" file is held under an exclusive lock from its opening until
// it is renamed or dropped, so a second download of the same path (in this
// process or another) fails instead of sharing it; a failed request removes
// it only when it took the lock and is not to be resumed. A local path made
// from the server's file name never replaces an existing file: the name is
// made unique when chosen and again when the finished file takes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "services/CurlHttpBase.h"

class CCurlHttpFile;

// Progress receiver of a download; a non-zero result ends the transfer.
class CCurlHttpFileInterface {
 public:
  virtual ~CCurlHttpFileInterface() = default;
  virtual int onProgress(CCurlHttpFile* file, int64_t current, int64_t remote) = 0;
};

class CCurlHttpFile : public CCurlHttpBase {
 public:
  // Suffix of the file that holds the bytes until the download is complete.
  static constexpr const wchar_t* kPartSuffix = L".part";
  // Limit of a size or name probe when the object sets no total timeout.
  static constexpr int32_t kProbeTimeoutMs = 30000;

  CCurlHttpFile();
  CCurlHttpFile(const std::wstring& localPath, const std::string& url, const std::string& caFile,
                int32_t connectTimeoutMs, int32_t totalTimeoutMs, bool verbose);
  ~CCurlHttpFile() override;

  void init() override;
  bool perform() override;
  bool curSetOptPre() override;
  bool performPost(CURLcode result) override;
  bool reset() override;
  // Gives an object used before the state of a new one (no resume, cancel,
  // limits, proxy, paths, tag or observer; a new easy handle), so that a
  // request on it takes nothing from its earlier use. Only while idle.
  void clearForReuse();
  int64_t onWrite(const char* data, size_t size, size_t count) override;

  virtual bool localFileInit();
  virtual bool localFileSize();
  virtual int onProgress(int64_t total, int64_t received);

  // Cancel stays set until it is cleared here: a cancel given before the
  // request starts ends that request too.
  void cancel(bool on = true) { m_cancel = on; }
  bool isCancel() const { return m_cancel.load(); }
  int64_t getCurrentSize() const { return m_currentSize.load(); }
  void setCurrentSize(int64_t received) { m_currentSize = m_localSize + received; }
  int64_t getRemoteSize() const { return m_remoteSize; }
  const std::wstring& getLocalPath() const { return m_localPath; }
  // A path the caller names: an existing file there is replaced.
  void setLocalPath(const std::wstring& path) {
    m_localPath = path;
    m_serverPath.clear();
  }
  bool setLocalPathFromUrl(const std::string& url, const std::wstring& folder);
  std::wstring getPartPath() const { return m_localPath + kPartSuffix; }
  int32_t getTag() const { return m_tag; }
  void setTag(int32_t tag) { m_tag = tag; }
  bool getResume() const { return m_resume; }
  void setResume(bool resume) { m_resume = resume; }
  CCurlHttpFileInterface* getObserver() const { return m_observer; }
  void setObserver(CCurlHttpFileInterface* observer) { m_observer = observer; }
  bool isComplete() const { return m_complete; }
  double getDownloadSpeed() const;

  // The folder's absolute path followed by the remote file name, made
  // unique against the folder's files and partial files; empty without a
  // name.
  std::wstring BuildLocalFilePath(const std::string& url, const std::wstring& folder);
  // Content length of a header-only GET (-1 when the server sends none); 0
  // when the request fails or the answer is not 2xx (the reason is kept for
  // the caller's error text).
  int64_t getRemoteFileSize(const std::string& url);
  // The file name of the Content-Disposition header, else the address's
  // last path element; never a path.
  bool getRemoteFileName(const std::string& url, std::wstring& name);

 protected:
  using File = std::shared_ptr<FILE>;

  // The separate handle of a probe: header-only GET with the certificate
  // checks, a timeout and cancel.
  CURL* openProbe(const std::string& url);
  bool finishProbe(CURL* probe, CURLcode result);
  // The transfer; a resume that the server answers with the whole file is
  // started over from the first byte.
  CURLcode transfer();
  // The folder's absolute path followed by the remote file name, as it is.
  std::wstring ServerNamedPath(const std::string& url, const std::wstring& folder);
  // Checks the answer's status (and a resume's Content-Range) once, before
  // its first byte is stored.
  bool checkStatus();
  bool checkContentRange();
  // Opens the ".part" file and takes its lock (kept until releasePart);
  // create: make it when missing. Fails without touching the file when
  // another download holds it. Caller names the step in the error text.
  bool openPart(bool create, const wchar_t* caller);
  void releasePart();
  void onHeader(const char* data, size_t size);
  bool downloadChkFinish();
  // Gives the ".part" file the final name; caller names the step in the error text.
  bool renamePart(const wchar_t* caller);
  // Closes the ".part" file of a request that failed and drops it when this
  // request holds it and it is not to be resumed; releases it in any case.
  void discardPart();

  std::atomic<int64_t> m_currentSize{0};
  int64_t m_remoteSize = 0;
  std::atomic<bool> m_cancel{false};
  int64_t m_localSize = 0;
  std::wstring m_localPath;
  File m_file;
  bool m_complete = false;
  bool m_resume = false;
  CCurlHttpFileInterface* m_observer = nullptr;
  int32_t m_tag = 0;
  bool m_completeInPart = false;  // the finished bytes wait under the ".part" name
  bool m_statusChecked = false;
  int m_partLock = -1;          // descriptor holding the ".part" file's lock
  // The folder and the server's name, before it was made unique; empty when
  // the caller named the path. With it, the download replaces no file.
  std::wstring m_serverPath;
  std::string m_contentRange;   // of the answer being received
  std::wstring m_probeError;  // why the last probe gave nothing

 private:
  static int ProgressCallback(void* self, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t);
  static int ProbeProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static size_t TransferHeaderCallback(char* data, size_t size, size_t count, void* self);
  static size_t HeaderCallback(char* data, size_t size, size_t count, void* text);
};
