#include "controls/LoadFile.h"

#include <vector>

#include "controls/AsyncImageMessage.h"
#include "win32/windowing.h"

namespace SOUI {
namespace {

// The whole body of a 2xx answer, read in chunks of 1024 bytes; false when
// the status is another, a read fails, the body passes `limit` or `cancel` is set.
bool ReadWholeAnswer(HINTERNET file, const std::atomic<bool>& cancel, size_t limit, std::vector<unsigned char>& data) {
  DWORD status = 0, length = sizeof(status);
  if (!HttpQueryInfoW(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) ||
      status < 200 || status >= 300)
    return false;
  unsigned char chunk[1024];
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(file, chunk, sizeof(chunk), &got)) return false;
    if (got == 0) return !cancel.load();
    if (data.size() + got > limit) return false;
    // The vector grows geometrically: a long answer is not copied once per chunk.
    data.insert(data.end(), chunk, chunk + got);
    if (cancel.load()) return false;
  }
}

}  // namespace

void CLoadFile::Stop() {
  std::lock_guard<std::mutex> guard(sessionLock_);
  cancel_ = true;
  if (session_) InternetCancelSession(session_);
}

void CLoadFile::SetSession(HINTERNET session) {
  std::lock_guard<std::mutex> guard(sessionLock_);
  session_ = session;
  if (session_ && cancel_.load()) InternetCancelSession(session_);
}

int CLoadFile::Run() {
  std::vector<unsigned char> data;
  HINTERNET session = InternetOpenW(L"Microsoft Internet Explorer", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  SetSession(session);
  HINTERNET file = session ? InternetOpenUrlW(session, url_.c_str(), nullptr, 0, INTERNET_FLAG_NEED_FILE, 0) : nullptr;
  // Only a whole answer replaces the picture.
  if (file && ReadWholeAnswer(file, cancel_, kMaxBytes, data)) bitmap_->LoadData(data.data(), data.size());
  bitmap_->AddState(CASyncBitmap::kDelivered);
  SetSession(nullptr);
  if (file) InternetCloseHandle(file);
  if (session) InternetCloseHandle(session);
  if (host_ && IsWindow(host_)) PostMessageW(host_, WM_ASYNC_IMAGE, 0, 0);
  return 1;
}

}  // namespace SOUI
