#include "services/CurlHttpFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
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

// Renames only when nothing has the new name (EEXIST otherwise).
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that flag: a hard link is refused for an existing name too.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

bool StartsWithNoCase(const char* data, size_t size, const char* prefix) {
  size_t n = std::strlen(prefix);
  return size >= n && strncasecmp(data, prefix, n) == 0;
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
  // Only a run that is going on ends by itself; a busy mark without one
  // (a file taken from a queue and dropped) would be waited on for ever.
  while (m_inRun.load()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  m_file.reset();
  releasePart();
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
  releasePart();
  m_complete = false;
  m_completeInPart = false;
  m_statusChecked = false;
  m_contentRange.clear();
  m_probeError.clear();
  return true;
}

void CCurlHttpFile::clearForReuse() {
  // The old handle keeps every option it was given (proxy, resume offset...).
  cleanCurl(false);
  m_connectTimeoutMs = 0;
  m_totalTimeoutMs = 0;
  m_verbose = false;
  m_url.clear();
  m_caFile.clear();
  m_proxy.clear();
  m_bodyLimit = 0;
  reset();
  m_localPath.clear();
  m_serverPath.clear();
  init();
}

bool CCurlHttpFile::setLocalPathFromUrl(const std::string& url, const std::wstring& folder) {
  std::wstring path = ServerNamedPath(url, folder);
  if (path.empty()) return false;
  m_serverPath = path;
  m_localPath = UniqueDownloadPath(path, kPartSuffix);
  return true;
}

std::wstring CCurlHttpFile::BuildLocalFilePath(const std::string& url, const std::wstring& folder) {
  std::wstring path = ServerNamedPath(url, folder);
  return path.empty() ? path : UniqueDownloadPath(path, kPartSuffix);
}

std::wstring CCurlHttpFile::ServerNamedPath(const std::string& url, const std::wstring& folder) {
  std::wstring name;
  if (!getRemoteFileName(url, name)) return {};
  std::wstring full;
  if (!FullLocalPath(folder.empty() ? L"./" : folder, full)) return {};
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
  bool ok = curl_easy_setopt(probe, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
            curl_easy_setopt(probe, CURLOPT_URL, normal.c_str()) == CURLE_OK &&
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

bool CCurlHttpFile::openPart(bool create, const wchar_t* caller) {
  if (m_partLock >= 0) return true;
  const std::wstring part = getPartPath();
  const std::string native = WidePathToNative(part.c_str());
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = open(native.c_str(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0) break;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      setLastError(L"file is being downloaded,%s,%s", part.c_str(), caller);
      return false;
    }
    // The holder before us may have renamed or removed the file it locked:
    // the lock counts only for the file that still has the name.
    struct stat byFd, byName;
    if (fstat(fd, &byFd) == 0 && stat(native.c_str(), &byName) == 0 && byFd.st_dev == byName.st_dev &&
        byFd.st_ino == byName.st_ino) {
      m_partLock = fd;
      return true;
    }
    close(fd);
  }
  setLastError(L"file can't open,%s,%s", part.c_str(), caller);
  return false;
}

void CCurlHttpFile::releasePart() {
  if (m_partLock >= 0) close(m_partLock);
  m_partLock = -1;
}

bool CCurlHttpFile::localFileInit() {
  if (m_localPath.empty()) return true;
  if (!openPart(true, L"CCurlHttpFile::localFileInit")) return false;
  // A second descriptor of the locked file, so that closing the stream
  // keeps the lock.
  int fd = fcntl(m_partLock, F_DUPFD_CLOEXEC, 0);
  // A resume continues only the bytes that were measured before the lock.
  bool positioned = fd >= 0 && (m_localSize > 0 ? lseek(fd, 0, SEEK_END) == m_localSize : ftruncate(fd, 0) == 0);
  FILE* raw = positioned ? fdopen(fd, m_localSize > 0 ? "ab" : "wb") : nullptr;
  if (!raw) {
    if (fd >= 0) close(fd);
    setLastError(L"file can't open,%s,%s", getPartPath().c_str(), L"CCurlHttpFile::localFileInit");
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
  if (part < 0 || part > m_remoteSize) return true;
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
  // Without a length neither the free space nor the bytes taken can be
  // checked: refused before any body is asked for.
  if (m_remoteSize < 0) {
    setLastError(L"remote file size unknown,%s,%s", Acsi2WideByte(m_url).c_str(), L"CCurlHttpFile::curSetOptPre");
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
    if (!FullLocalPath(m_localPath, full)) {
      setLastError(L"local path can't resolve,%s,%s", m_localPath.c_str(), L"CCurlHttpFile::curSetOptPre");
      return false;
    }
    if (!GetDiskSpace(full, freeBytes, totalBytes, error)) {
      setLastError(L"disk space can't get,%s,%s\r\n%s", m_localPath.c_str(), L"CCurlHttpFile::curSetOptPre",
                   error.c_str());
      return false;
    }
    if (freeBytes < static_cast<uint64_t>(m_remoteSize)) {
      setLastError(L"disk not enough space,%s,%s", m_localPath.c_str(), L"CCurlHttpFile::curSetOptPre");
      return false;
    }
  }
  return localFileInit() && CCurlHttpBase::curSetOptPre() &&
         setOption(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(m_currentSize.load())) &&
         setOption(CURLOPT_XFERINFOFUNCTION, &CCurlHttpFile::ProgressCallback) && setOption(CURLOPT_XFERINFODATA, this) &&
         setOption(CURLOPT_NOPROGRESS, 0L) &&
         setOption(CURLOPT_HEADERFUNCTION, &CCurlHttpFile::TransferHeaderCallback) &&
         setOption(CURLOPT_HEADERDATA, this);
}

bool CCurlHttpFile::perform() {
  if (m_performing) return true;
  if (!prepare() || !curSetOptPre()) {
    discardPart();
    return false;
  }
  // Finished bytes under the ".part" name still take the final name.
  if (m_complete) {
    const wchar_t* const kStep = L"CCurlHttpFile::perform";
    bool done = !m_completeInPart || (openPart(false, kStep) && renamePart(kStep));
    releasePart();
    return done;
  }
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
  releasePart();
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
  if (status == (m_localSize > 0 ? 206 : 200)) return status == 200 || checkContentRange();
  setLastError(L"http status %ld,%s", status, L"CCurlHttpFile::checkStatus");
  return false;
}

bool CCurlHttpFile::checkContentRange() {
  // The rest of the very file that was probed: from the local size, of the
  // remote size in all (or of a total the server does not name).
  long long first = -1, last = -1, total = -1;
  char unknown = 0;
  bool parsed = std::sscanf(m_contentRange.c_str(), "bytes %lld-%lld/%lld", &first, &last, &total) == 3 ||
                (std::sscanf(m_contentRange.c_str(), "bytes %lld-%lld/%c", &first, &last, &unknown) == 3 &&
                 unknown == '*');
  if (parsed && first == m_localSize && (unknown == '*' || total == m_remoteSize)) return true;
  setLastError(L"content range not match,%s,%s", Acsi2WideByte(m_contentRange).c_str(), L"CCurlHttpFile::checkStatus");
  return false;
}

void CCurlHttpFile::onHeader(const char* data, size_t size) {
  // Each answer (a resume asked again from byte 0 makes a second one) starts anew.
  if (StartsWithNoCase(data, size, "HTTP/")) {
    m_contentRange.clear();
    return;
  }
  const char* const kName = "Content-Range:";
  if (!StartsWithNoCase(data, size, kName)) return;
  std::string value(data + std::strlen(kName), size - std::strlen(kName));
  size_t begin = value.find_first_not_of(" \t");
  size_t end = value.find_last_not_of(" \t\r\n");
  m_contentRange = begin == std::string::npos ? std::string() : value.substr(begin, end - begin + 1);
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
  const std::string part = WidePathToNative(getPartPath().c_str());
  if (m_serverPath.empty()) {
    if (std::rename(part.c_str(), WidePathToNative(m_localPath.c_str()).c_str()) == 0) return true;
  } else {
    // A file that took the name meanwhile stays: the next free name of the server's.
    std::wstring target = m_localPath;
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (RenameNoReplace(part, WidePathToNative(target.c_str()))) {
        m_localPath = target;
        return true;
      }
      if (errno != EEXIST) break;
      target = UniqueDownloadPath(m_serverPath, kPartSuffix);
    }
  }
  setLastError(L"file can't rename,%s,%s", m_localPath.c_str(), caller);
  return false;
}

void CCurlHttpFile::discardPart() {
  m_file.reset();
  // Only this request's own bytes go: a partial file it never locked
  // belongs to another download or an earlier attempt.
  if (m_partLock >= 0 && !m_resume && !m_localPath.empty())
    std::remove(WidePathToNative(getPartPath().c_str()).c_str());
  releasePart();
}

int64_t CCurlHttpFile::onWrite(const char* data, size_t size, size_t count) {
  if (!data) return -1;
  if (!checkStatus()) return -1;
  size_t bytes = size * count;
  // Never more than the probe announced: a server that sends more would
  // fill the disk, or the memory without a local path.
  if (m_currentSize + static_cast<int64_t>(bytes) > m_remoteSize) {
    setLastError(L"file larger than remote size,%s", L"CCurlHttpFile::onWrite");
    return -1;
  }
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

int CCurlHttpFile::onProgress(int64_t, int64_t) {
  // The current size is what onWrite took, not the library's count, which
  // also holds bytes that were refused.
  if (m_cancel) return 1;
  return m_observer ? m_observer->onProgress(this, m_currentSize, m_remoteSize) : 0;
}

int CCurlHttpFile::ProgressCallback(void* self, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  return static_cast<CCurlHttpFile*>(self)->onProgress(total, received);
}

int CCurlHttpFile::ProbeProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<CCurlHttpFile*>(self)->m_cancel ? 1 : 0;
}

size_t CCurlHttpFile::TransferHeaderCallback(char* data, size_t size, size_t count, void* self) {
  static_cast<CCurlHttpFile*>(self)->onHeader(data, size * count);
  return size * count;
}

size_t CCurlHttpFile::HeaderCallback(char* data, size_t size, size_t count, void* text) {
  static_cast<std::string*>(text)->append(data, size * count);
  return size * count;
}
