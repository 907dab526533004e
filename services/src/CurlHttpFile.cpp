#include "services/CurlHttpFile.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "foundation/PathUtil.h"
#include "foundation/SystemUtil.h"
#include "foundation/TextConvert.h"
#include "foundation/UrlUtil.h"
#include "services/DownloadFileName.h"
#include "win32/files.h"
#include "win32/format.h"

namespace {

// Size of a file, -1 when it cannot be read.
int64_t FileSizeOf(const std::wstring& path) {
  struct stat64 st;
  if (stat64(WidePathToNative(path.c_str()).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

void CloseFile(FILE* file) {
  if (file) std::fclose(file);
}

}  // namespace

CCurlHttpFile::CCurlHttpFile() { init(); }

CCurlHttpFile::CCurlHttpFile(const std::wstring& localPath, const std::string& url, const std::string& caFile,
                             int32_t connectTimeoutMs, int32_t totalTimeoutMs, bool verbose)
    : CCurlHttpBase(url, caFile, connectTimeoutMs, totalTimeoutMs, verbose) {
  m_localPath = localPath;
  init();
}

CCurlHttpFile::~CCurlHttpFile() {
  m_cancel = true;
  while (m_busy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  m_file.reset();
}

void CCurlHttpFile::init() {
  m_currentSize = 0;
  m_remoteSize = 0;
  m_localSize = 0;
  m_cancel = false;
  m_complete = false;
  m_resume = false;
  m_observer = nullptr;
  m_tag = 0;
}

bool CCurlHttpFile::reset() {
  CCurlHttpBase::reset();
  // Cancel and the tag belong to the caller and stay.
  m_currentSize = 0;
  m_remoteSize = 0;
  m_localSize = 0;
  m_file.reset();
  m_complete = false;
  m_completeInPart = false;
  m_statusChecked = false;
  m_probeError.clear();
  return true;
}

bool CCurlHttpFile::setLocalPathFromUrl(const std::string& url, const std::wstring& folder) {
  std::wstring path = BuildLocalFilePath(url, folder);
  if (path.empty()) return false;
  m_localPath = path;
  return true;
}

std::wstring CCurlHttpFile::BuildLocalFilePath(const std::string& url, const std::wstring& folder) {
  std::wstring name;
  if (!getRemoteFileName(url, name)) return {};
  std::wstring full;
  if (!PathGetFull(folder.empty() ? L"./" : folder, full)) return {};
  if (full.back() != L'/') full += L'/';
  PathNormalize(full);
  return full + name;
}

double CCurlHttpFile::getDownloadSpeed() const {
  if (!m_curl) return 0;
  curl_off_t speed = 0;
  if (curl_easy_getinfo(m_curl, CURLINFO_SPEED_DOWNLOAD_T, &speed) != CURLE_OK) return 0;
  return static_cast<double>(speed);
}

CURL* CCurlHttpFile::openProbe(const std::string& url) {
  CURL* probe = curl_easy_init();
  if (!probe) return nullptr;
  std::string normal = UrlNormalize(url);
  long total = m_totalTimeoutMs > 0 ? m_totalTimeoutMs : kProbeTimeoutMs;
  bool ok = curl_easy_setopt(probe, CURLOPT_URL, normal.c_str()) == CURLE_OK &&
            curl_easy_setopt(probe, CURLOPT_CUSTOMREQUEST, "GET") == CURLE_OK &&
            curl_easy_setopt(probe, CURLOPT_NOBODY, 1L) == CURLE_OK &&
            curl_easy_setopt(probe, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            (m_caFile.empty() || curl_easy_setopt(probe, CURLOPT_CAINFO, m_caFile.c_str()) == CURLE_OK) &&
            (m_proxy.empty() || curl_easy_setopt(probe, CURLOPT_PROXY, m_proxy.c_str()) == CURLE_OK) &&
            curl_easy_setopt(probe, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            (m_connectTimeoutMs == 0 ||
             curl_easy_setopt(probe, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeoutMs)) == CURLE_OK) &&
            curl_easy_setopt(probe, CURLOPT_TIMEOUT_MS, total) == CURLE_OK &&
            curl_easy_setopt(probe, CURLOPT_XFERINFOFUNCTION, &CCurlHttpFile::ProbeProgressCallback) == CURLE_OK &&
            curl_easy_setopt(probe, CURLOPT_XFERINFODATA, this) == CURLE_OK &&
            curl_easy_setopt(probe, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  if (ok) return probe;
  curl_easy_cleanup(probe);
  return nullptr;
}

bool CCurlHttpFile::finishProbe(CURL* probe, CURLcode result) {
  long status = 0;
  if (result != CURLE_OK) {
    m_probeError = CurlErrorText(result);
  } else if (curl_easy_getinfo(probe, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 || status > 299) {
    m_probeError = WideFormat(L"http status %ld", status);
  }
  curl_easy_reset(probe);
  curl_easy_cleanup(probe);
  return m_probeError.empty();
}

int64_t CCurlHttpFile::getRemoteFileSize(const std::string& url) {
  m_probeError.clear();
  if (url.empty()) return 0;
  CURL* probe = openProbe(url);
  if (!probe) {
    m_probeError = L"Error:无法初始化curl";
    return 0;
  }
  CURLcode result = curl_easy_perform(probe);
  curl_off_t length = -1;
  if (result == CURLE_OK && curl_easy_getinfo(probe, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
    length = -1;
  if (!finishProbe(probe, result)) return 0;
  return static_cast<int64_t>(length);
}

bool CCurlHttpFile::getRemoteFileName(const std::string& url, std::wstring& name) {
  name.clear();
  m_probeError.clear();
  if (url.empty()) return false;
  std::string headers;
  if (CURL* probe = openProbe(url)) {
    CURLcode result = CURLE_FAILED_INIT;
    if (curl_easy_setopt(probe, CURLOPT_HEADERFUNCTION, &CCurlHttpFile::HeaderCallback) == CURLE_OK &&
        curl_easy_setopt(probe, CURLOPT_HEADERDATA, &headers) == CURLE_OK)
      result = curl_easy_perform(probe);
    // The header names the file only when the transfer itself worked.
    if (result != CURLE_OK) headers.clear();
    curl_easy_reset(probe);
    curl_easy_cleanup(probe);
  }
  name = FileNameFromDisposition(headers);
  if (name.empty()) name = FileNameFromUrl(url);
  return !name.empty();
}

bool CCurlHttpFile::localFileInit() {
  if (m_localPath.empty()) return true;
  std::wstring part = getPartPath();
  FILE* raw = std::fopen(WidePathToNative(part.c_str()).c_str(), m_localSize > 0 ? "ab" : "wb");
  if (!raw) {
    setLastError(L"file can't open,%s,%s", part.c_str(), L"CCurlHttpFile::localFileInit");
    return false;
  }
  m_file = File(raw, CloseFile);
  return true;
}

bool CCurlHttpFile::localFileSize() {
  if (!m_resume || m_localPath.empty()) return true;
  // A finished file under the final name needs nothing more.
  if (m_remoteSize > 0 && FileSizeOf(m_localPath) == m_remoteSize) {
    m_localSize = m_currentSize = m_remoteSize;
    return true;
  }
  int64_t part = FileSizeOf(getPartPath());
  // A ".part" longer than the remote file is no beginning of it: start over.
  if (part < 0 || (m_remoteSize >= 0 && part > m_remoteSize)) return true;
  m_localSize = m_currentSize = part;
  m_completeInPart = part == m_remoteSize;
  return true;
}

bool CCurlHttpFile::curSetOptPre() {
  if (m_cancel) {
    setLastError(L"%s", CurlErrorText(CURLE_ABORTED_BY_CALLBACK).c_str());
    return false;
  }
  // Nothing on disk changes before the remote file and the free space are known.
  m_remoteSize = getRemoteFileSize(m_url);
  if (m_remoteSize == 0) {
    setLastError(L"remote file size can't get,%s,%s", Acsi2WideByte(m_url).c_str(), L"CCurlHttpFile::curSetOptPre");
    if (!m_probeError.empty()) setLastError(L"%s\r\n%s", std::wstring(getLastError()).c_str(), m_probeError.c_str());
    return false;
  }
  localFileSize();
  if (m_remoteSize == m_currentSize) {
    m_complete = true;
    return true;
  }
  if (!m_localPath.empty()) {
    std::wstring full, error;
    uint64_t freeBytes = 0, totalBytes = 0;
    bool known = PathGetFull(m_localPath, full) && GetDiskSpace(full, freeBytes, totalBytes, error);
    // An unknown remote size (-1) counts as larger than any free space.
    if (!known || freeBytes < static_cast<uint64_t>(m_remoteSize)) {
      setLastError(L"disk not enough space,%s,%s", m_localPath.c_str(), L"CCurlHttpFile::curSetOptPre");
      return false;
    }
  }
  return localFileInit() && CCurlHttpBase::curSetOptPre() &&
         setOption(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(m_currentSize.load())) &&
         setOption(CURLOPT_XFERINFOFUNCTION, &CCurlHttpFile::ProgressCallback) && setOption(CURLOPT_XFERINFODATA, this) &&
         setOption(CURLOPT_NOPROGRESS, 0L);
}

bool CCurlHttpFile::perform() {
  if (m_performing) return true;
  if (!prepare() || !curSetOptPre()) {
    discardPart();
    return false;
  }
  // Finished bytes under the ".part" name still take the final name.
  if (m_complete) return !m_completeInPart || renamePart(L"CCurlHttpFile::perform");
  if (!curSetOpt() || !curSetOptPost()) {
    discardPart();
    return false;
  }
  m_performing = true;
  CURLcode result = transfer();
  bool after = performPost(result);
  if (result != CURLE_OK || !after) {
    if (result != CURLE_OK) appendErrorText(result);
    discardPart();
    m_performing = false;
    return false;
  }
  bool ok = downloadChkFinish();
  m_performing = false;
  if (ok) m_succeeded = true;
  return ok;
}

CURLcode CCurlHttpFile::transfer() {
  CURLcode result = curl_easy_perform(m_curl);
  if (result != CURLE_RANGE_ERROR || m_localSize == 0 || m_cancel) return result;
  // The server answered a resume with the whole file: start over once.
  m_file.reset();
  m_localSize = 0;
  m_currentSize = 0;
  m_statusChecked = false;
  if (!localFileInit() || !setOption(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0))) return CURLE_WRITE_ERROR;
  return curl_easy_perform(m_curl);
}

bool CCurlHttpFile::performPost(CURLcode result) {
  bool flushed = !m_file || std::fflush(m_file.get()) == 0;
  m_file.reset();
  if (result != CURLE_OK) return true;
  // An answer without a body has not been checked yet.
  if (!checkStatus()) return false;
  if (!flushed) {
    setLastError(L"file down size is not match,%s", L"CCurlHttpFile::performPost");
    return false;
  }
  return true;
}

bool CCurlHttpFile::checkStatus() {
  if (m_statusChecked) return true;
  m_statusChecked = true;
  long status = 0;
  curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
  if (status == (m_localSize > 0 ? 206 : 200)) return true;
  setLastError(L"http status %ld,%s", status, L"CCurlHttpFile::checkStatus");
  return false;
}

bool CCurlHttpFile::downloadChkFinish() {
  if (m_currentSize != m_remoteSize) {
    setLastError(L"file download not finish,%s", L"CCurlHttpFile::downloadChkFinish");
    discardPart();
    return false;
  }
  if (m_localPath.empty() || renamePart(L"CCurlHttpFile::downloadChkFinish")) return true;
  discardPart();
  return false;
}

bool CCurlHttpFile::renamePart(const wchar_t* caller) {
  if (std::rename(WidePathToNative(getPartPath().c_str()).c_str(), WidePathToNative(m_localPath.c_str()).c_str()) == 0)
    return true;
  setLastError(L"file can't rename,%s,%s", m_localPath.c_str(), caller);
  return false;
}

void CCurlHttpFile::discardPart() {
  m_file.reset();
  if (m_resume || m_localPath.empty()) return;
  std::remove(WidePathToNative(getPartPath().c_str()).c_str());
}

int64_t CCurlHttpFile::onWrite(const char* data, size_t size, size_t count) {
  if (!data) return -1;
  if (!checkStatus()) return -1;
  size_t bytes = size * count;
  if (m_file) {
    if (std::fwrite(data, 1, bytes, m_file.get()) != bytes) {
      setLastError(L"file down size is not match,%s", L"CCurlHttpFile::onWrite");
      return -1;
    }
  } else if (m_localPath.empty()) {
    m_body.append(data, bytes);
  }
  m_currentSize += static_cast<int64_t>(bytes);
  return static_cast<int64_t>(bytes);
}

int CCurlHttpFile::onProgress(int64_t, int64_t received) {
  if (m_cancel) return 1;
  if (received > 0) m_currentSize = m_localSize + received;
  return m_observer ? m_observer->onProgress(this, m_currentSize, m_remoteSize) : 0;
}

int CCurlHttpFile::ProgressCallback(void* self, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  return static_cast<CCurlHttpFile*>(self)->onProgress(total, received);
}

int CCurlHttpFile::ProbeProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<CCurlHttpFile*>(self)->m_cancel ? 1 : 0;
}

size_t CCurlHttpFile::HeaderCallback(char* data, size_t size, size_t count, void* text) {
  static_cast<std::string*>(text)->append(data, size * count);
  return size * count;
}
