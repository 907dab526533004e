// The advertising module: a click whose first text is an http or https
// address opens it in the browser (xdg-open, an argument vector, never a
// shell); anything else is ignored. Each click is answered with a short
// status text, reported from the module's own thread.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "OpenInBrowser.h"
#include "WebAddress.h"
#include "WideUtf8.h"
#include "vendor/Advertise.h"

#define PELLARO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A scheme alone is no address to open.
bool IsWebAddress(const std::string& url) {
  const size_t scheme = WebSchemeLength(url);
  return scheme != 0 && url.size() > scheme;
}

class Manager final : public AdvertiseManager {
 public:
  ~Manager() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  void OnAdClick(const wchar_t* target, const wchar_t* tag, const wchar_t*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    clicks_.push_back(Click{target ? target : L"", tag ? tag : L""});
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }

  void SetObserver(IBLLAdvertiseMgrInterface* observer) override {
    // Waits for a report under way, so the old observer is never called afterwards.
    std::lock_guard<std::mutex> report(reportMutex_);
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = observer;
  }

  void SetUserId(const wchar_t* userId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    userId_ = userId ? userId : L"";
  }

 private:
  struct Click {
    std::wstring target;
    std::wstring tag;
  };

  void Run() {
    for (;;) {
      Click click;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !clicks_.empty(); });
        if (stop_) return;
        click = std::move(clicks_.front());
        clicks_.pop_front();
      }
      const std::string target = WideToUtf8(click.target);
      std::wstring status = L"ignored";
      if (IsWebAddress(target)) status = OpenInBrowser(target) == BrowserLaunch::Opened ? L"opened" : L"failed";
      Report(status);
    }
  }

  void Report(const std::wstring& status) {
    std::lock_guard<std::mutex> report(reportMutex_);
    IBLLAdvertiseMgrInterface* observer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      observer = observer_;
    }
    if (observer) observer->OnAdStatus(status.c_str());
  }

  std::mutex reportMutex_;  // held for a whole report
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Click> clicks_;
  IBLLAdvertiseMgrInterface* observer_ = nullptr;
  std::wstring userId_;
  bool stop_ = false;
  std::thread worker_;
};

std::mutex g_managerMutex;
Manager* g_manager = nullptr;

}  // namespace

PELLARO_EXPORT AdvertiseManager* getBLLAdvertiseMgrDLL() {
  std::lock_guard<std::mutex> lock(g_managerMutex);
  if (!g_manager) g_manager = new Manager();
  return g_manager;
}

PELLARO_EXPORT void releaseBLLAdvertiseMgrDLL() {
  Manager* manager;
  {
    std::lock_guard<std::mutex> lock(g_managerMutex);
    manager = g_manager;
    g_manager = nullptr;
  }
  delete manager;
}
