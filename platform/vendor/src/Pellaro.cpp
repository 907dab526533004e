// The advertising module: a click whose first text is an http or https
// address opens it in the browser (xdg-open, an argument vector, never a
// shell); anything else is ignored. Clicks are taken from a queue by the
// module's own thread, which starts each launcher and never waits for it:
// each launcher is reaped in the background, and its status ("opened" or
// "failed") is reported when it ends, unless the manager was released first.
// Every get of the manager is paired with a release; the last one frees it.
#include <condition_variable>
#include <deque>
#include <memory>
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

// Where reports go; shared with the launchers' reapers, which may end after
// the manager is gone. Reports are made one at a time. Taking an observer
// away waits for a report to that observer under way, and for no other: a
// report to another client sharing the manager may wait for the very thread
// that takes its observer away.
class Reporter {
 public:
  void SetObserver(IBLLAdvertiseMgrInterface* observer) {
    std::unique_lock<std::mutex> lock(mutex_);
    IBLLAdvertiseMgrInterface* old = observer_;
    observer_ = observer;
    if (old != observer) WaitForNoCallTo(lock, old);
  }
  void RemoveObserver(IBLLAdvertiseMgrInterface* observer) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (observer_ == observer) observer_ = nullptr;
    WaitForNoCallTo(lock, observer);
  }
  // No report follows once this returns.
  void Stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_ = true;
    IBLLAdvertiseMgrInterface* old = observer_;
    observer_ = nullptr;
    WaitForNoCallTo(lock, old);
  }
  void Report(const std::wstring& status) {
    std::lock_guard<std::mutex> one(reportMutex_);
    IBLLAdvertiseMgrInterface* observer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_ || !observer_) return;
      observer = calling_ = observer_;
    }
    observer->OnAdStatus(status.c_str());
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calling_ = nullptr;
    }
    called_.notify_all();
  }

 private:
  void WaitForNoCallTo(std::unique_lock<std::mutex>& lock, IBLLAdvertiseMgrInterface* observer) {
    if (observer) called_.wait(lock, [&] { return calling_ != observer; });
  }

  std::mutex reportMutex_;  // one report at a time
  std::mutex mutex_;
  std::condition_variable called_;
  IBLLAdvertiseMgrInterface* observer_ = nullptr;
  IBLLAdvertiseMgrInterface* calling_ = nullptr;  // the observer a report is calling
  bool stopped_ = false;
};

class Manager final : public AdvertiseManager {
 public:
  ~Manager() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    reporter_->Stop();
  }

  void OnAdClick(const wchar_t* target, const wchar_t* tag, const wchar_t*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    clicks_.push_back(Click{target ? target : L"", tag ? tag : L""});
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }

  void SetObserver(IBLLAdvertiseMgrInterface* observer) override { reporter_->SetObserver(observer); }
  void RemoveObserver(IBLLAdvertiseMgrInterface* observer) override { reporter_->RemoveObserver(observer); }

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
      if (!IsWebAddress(target)) {
        reporter_->Report(L"ignored");
        continue;
      }
      std::shared_ptr<Reporter> reporter = reporter_;
      const bool started =
          StartInBrowser(target, [reporter](bool opened) { reporter->Report(opened ? L"opened" : L"failed"); });
      if (!started) reporter_->Report(L"failed");
    }
  }

  std::shared_ptr<Reporter> reporter_ = std::make_shared<Reporter>();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Click> clicks_;
  std::wstring userId_;
  bool stop_ = false;
  std::thread worker_;
};

std::mutex g_managerMutex;
Manager* g_manager = nullptr;
int g_references = 0;

}  // namespace

PELLARO_EXPORT AdvertiseManager* getBLLAdvertiseMgrDLL() {
  std::lock_guard<std::mutex> lock(g_managerMutex);
  if (!g_manager) g_manager = new Manager();
  ++g_references;
  return g_manager;
}

PELLARO_EXPORT void releaseBLLAdvertiseMgrDLL() {
  Manager* manager;
  {
    std::lock_guard<std::mutex> lock(g_managerMutex);
    if (!g_manager || --g_references > 0) return;
    manager = g_manager;
    g_manager = nullptr;
  }
  delete manager;
}
