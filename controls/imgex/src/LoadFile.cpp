#include "controls/LoadFile.h"

#include <algorithm>
#include <vector>

#include "controls/AsyncImageMessage.h"
#include "win32/windowing.h"
#include "wininet/wininet.h"

namespace SOUI {

int CLoadFile::Run() {
  std::vector<unsigned char> chunk(1024);
  std::vector<unsigned char> data;
  bool complete = false;

  HINTERNET session = InternetOpenW(L"Microsoft Internet Explorer", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET file = session ? InternetOpenUrlW(session, url_.c_str(), nullptr, 0, INTERNET_FLAG_NEED_FILE, 0) : nullptr;
  if (file) {
    DWORD status = 0, length = sizeof(status);
    const bool success = HttpQueryInfoW(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) &&
                         status >= 200 && status < 300;
    bool failed = !success;
    while (!failed) {
      DWORD got = 0;
      if (!InternetReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got)) {
        failed = true;
        break;
      }
      if (got == 0) break;
      if (data.size() + got > kMaxBytes) {
        failed = true;
        break;
      }
      // Doubling keeps the copies of a growing answer linear in its size.
      if (data.size() + got > data.capacity()) data.reserve(std::max(data.capacity() * 2, data.size() + got));
      data.insert(data.end(), chunk.begin(), chunk.begin() + got);
      if (cancel_.load()) {
        failed = true;
        break;
      }
    }
    complete = !failed && !cancel_.load();
  }
  // Only a whole answer replaces the picture.
  if (complete) bitmap_->LoadData(data.data(), data.size());
  bitmap_->AddState(CASyncBitmap::kDelivered);
  if (file) InternetCloseHandle(file);
  if (session) InternetCloseHandle(session);
  if (host_ && IsWindow(host_)) PostMessageW(host_, WM_ASYNC_IMAGE, 0, 0);
  return 1;
}

}  // namespace SOUI
