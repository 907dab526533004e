// The download manager against a real server: downloads run side by side,
// finished objects are reused only after their worker has ended, Stop
// cancels what runs and waits for it, a path being downloaded is refused,
// and a worker thread that cannot start ends its download.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DownloadRoutes.h"
#include "TestHttpServer.h"
#include "services/CurlHttpFileMgr.h"
#include "services/services_testing.h"

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Finish {
  CCurlHttpFile* file;
  int32_t tag;
  bool result;
};

// Records progress and ends; onFinish can be held until the test lets go.
class Observer : public CCurlHttpFileMgrObserver {
 public:
  int onProgress(CCurlHttpFileMgr*, CCurlHttpFile* file, int64_t current, int64_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current > 0) progressed_.insert(file);
    changed_.notify_all();
    return 0;
  }
  void onFinish(CCurlHttpFileMgr*, CCurlHttpFile* file, bool result) override {
    std::unique_lock<std::mutex> lock(mutex_);
    finishes_.push_back({file, file->getTag(), result});
    changed_.notify_all();
    changed_.wait(lock, [this] { return !hold_; });
  }
  std::vector<Finish> WaitForFinishes(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return finishes_.size() >= n; });
    return finishes_;
  }
  // As WaitForFinishes, false when they have not come within the bound.
  bool WaitForFinishesWithin(size_t n, std::chrono::seconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return finishes_.size() >= n; });
  }
  void WaitForProgress(size_t files) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return progressed_.size() >= files; });
  }
  void Hold(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = on;
    changed_.notify_all();
  }
  std::vector<Finish> finishes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finishes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Finish> finishes_;
  std::set<CCurlHttpFile*> progressed_;
  bool hold_ = false;
};

class CurlHttpFileMgrTest : public ::testing::Test {
 protected:
  std::string Local(const std::string& name) const { return dir_.path() + "/" + name; }

  ScopedEnv noProxy_{"no_proxy", "*"};
  ScopedEnv noProxyUpper_{"NO_PROXY", "*"};
  TempDir dir_;
  Observer observer_;
};

TEST_F(CurlHttpFileMgrTest, FiveDownloadsRunSideBySide) {
  // Each body request waits until all five have arrived, so downloads run
  // one after another would fail with 503.
  TestHttpServer server(false, DownloadRoutes(5));
  CCurlHttpFileMgr mgr;
  mgr.SetObserver(&observer_);
  for (int i = 1; i <= 5; ++i) {
    std::string url = server.Url("/gate/" + std::to_string(1000 * i) + "/f" + std::to_string(i) + ".bin");
    ASSERT_NE(mgr.AddDownload(url, Wide(dir_.path()), i), nullptr);
  }
  EXPECT_EQ(CCurlHttpFileMgrTesting::WaitingCount(mgr), 5u);
  mgr.Start();
  mgr.Start();  // a second start keeps the one dispatcher
  std::vector<Finish> finishes = observer_.WaitForFinishes(5);
  std::set<int32_t> tags;
  for (const Finish& f : finishes) {
    EXPECT_TRUE(f.result) << f.file->GetLastError();
    tags.insert(f.tag);
    EXPECT_EQ(ReadAll(Local("f" + std::to_string(f.tag) + ".bin")), ContentBytes(0, 1000 * f.tag));
  }
  EXPECT_EQ(tags, (std::set<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(CCurlHttpFileMgrTesting::WaitingCount(mgr), 0u);
  mgr.Stop();
  EXPECT_EQ(observer_.finishes().size(), 5u);
}

TEST_F(CurlHttpFileMgrTest, AFinishedObjectIsReusedOnlyAfterItsWorkerEnded) {
  TestHttpServer server(false, DownloadRoutes());
  CCurlHttpFileMgr mgr;
  mgr.SetObserver(&observer_);
  observer_.Hold(true);
  CCurlHttpFileMgr::FilePtr first = mgr.AddDownloadTo(server.Url("/files/1000/a.bin"), Wide(Local("a.bin")), 1);
  mgr.Start();
  observer_.WaitForFinishes(1);
  // The worker is still in onFinish: its object must not be handed out.
  CCurlHttpFileMgr::FilePtr other = mgr.MakeFile(server.Url("/files/1000/b.bin"));
  EXPECT_NE(other, first);
  EXPECT_EQ(CCurlHttpFileMgrTesting::RunningCount(mgr), 1u);
  observer_.Hold(false);
  // Once the worker has ended, the next object made is the finished one,
  // and it leaves the running list.
  CCurlHttpFileMgr::FilePtr reused;
  do {
    std::this_thread::yield();
    reused = mgr.MakeFile(server.Url("/files/2000/c.bin"));
  } while (reused != first);
  EXPECT_EQ(CCurlHttpFileMgrTesting::RunningCount(mgr), 0u);
  EXPECT_EQ(reused->getUrl(), server.Url("/files/2000/c.bin"));
  EXPECT_FALSE(reused->isCancel());
  mgr.Stop();
}

// A reused object takes nothing of its earlier use into the next download:
// not a resume (which would continue a stranger's partial file), nor limits.
TEST_F(CurlHttpFileMgrTest, AReusedObjectStartsFromANewObjectsState) {
  TestHttpServer server(false, DownloadRoutes());
  CCurlHttpFileMgr mgr;
  mgr.SetObserver(&observer_);
  const std::string url = server.Url("/files/1000/a.bin");
  const std::wstring path = Wide(Local("a.bin"));
  CCurlHttpFileMgr::FilePtr first = mgr.AddDownloadTo(url, path, 1);
  first->setResume(true);
  mgr.Start();
  ASSERT_TRUE(observer_.WaitForFinishes(1)[0].result) << first->GetLastError();
  first->setTotalTimeout(1);
  first->setConnectTimeout(1);
  first->setProxy("http://127.0.0.1:1");
  fs::remove(Local("a.bin"));
  std::ofstream(Local("a.bin.part"), std::ios::binary) << std::string(400, 'J');
  // Refused while the first worker still has the path; then the finished
  // object is the one reused.
  CCurlHttpFileMgr::FilePtr second;
  do {
    std::this_thread::yield();
    second = mgr.AddDownloadTo(url, path, 2);
  } while (!second);
  ASSERT_EQ(second, first);
  std::vector<Finish> finishes = observer_.WaitForFinishes(2);
  EXPECT_EQ(finishes[1].tag, 2);
  EXPECT_TRUE(finishes[1].result) << second->GetLastError();
  EXPECT_EQ(ReadAll(Local("a.bin")), ContentBytes(0, 1000));
  EXPECT_FALSE(fs::exists(Local("a.bin.part")));
  EXPECT_FALSE(second->getResume());
  EXPECT_EQ(second->getTotalTimeout(), 0);
  EXPECT_EQ(second->getConnectTimeout(), 0);
  EXPECT_EQ(second->getProxy(), "");
  mgr.Stop();
}

TEST_F(CurlHttpFileMgrTest, StopCancelsRunningDownloadsAndWaitsForThem) {
  TestHttpServer server(false, DownloadRoutes());
  CCurlHttpFileMgr mgr;
  mgr.SetObserver(&observer_);
  for (int i = 1; i <= 3; ++i)
    mgr.AddDownloadTo(server.Url("/slow/10000000/s.bin"), Wide(Local("s" + std::to_string(i) + ".bin")), i);
  // One more whose request never gets an answer.
  mgr.AddDownloadTo(server.Url("/silent/q.bin"), Wide(Local("q.bin")), 4);
  mgr.Start();
  observer_.WaitForProgress(3);
  mgr.Stop();
  // Every worker has ended, with its onFinish, by the time Stop returns.
  std::vector<Finish> finishes = observer_.finishes();
  EXPECT_EQ(finishes.size(), 4u);
  for (const Finish& f : finishes) EXPECT_FALSE(f.result);
  EXPECT_EQ(CCurlHttpFileMgrTesting::RunningCount(mgr), 0u);
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(CurlHttpFileMgrTest, QueuedDownloadsAfterStopNeverRun) {
  TestHttpServer server(false, DownloadRoutes());
  CCurlHttpFileMgr mgr;
  mgr.SetObserver(&observer_);
  mgr.AddDownloadTo(server.Url("/files/1000/a.bin"), Wide(Local("a.bin")), 1);
  mgr.Stop();
  EXPECT_EQ(CCurlHttpFileMgrTesting::WaitingCount(mgr), 0u);
  EXPECT_TRUE(server.Requests().empty());
  // Started again, the manager runs what is queued from then on.
  mgr.AddDownloadTo(server.Url("/files/1000/b.bin"), Wide(Local("b.bin")), 2);
  mgr.Start();
  ASSERT_EQ(observer_.WaitForFinishes(1).size(), 1u);
  EXPECT_TRUE(observer_.finishes()[0].result);
  EXPECT_EQ(ReadAll(Local("b.bin")), ContentBytes(0, 1000));
  EXPECT_FALSE(fs::exists(Local("a.bin")));
}

TEST_F(CurlHttpFileMgrTest, APathBeingDownloadedIsRefusedASecondTime) {
  auto stall = std::make_shared<Stall>();
  TestHttpServer server(false, DownloadRoutes(0, stall));
  struct Release {
    std::shared_ptr<Stall> stall;
    ~Release() { stall->Release(); }
  } release{stall};
  CCurlHttpFileMgr mgr;
  mgr.SetObserver(&observer_);
  const std::wstring path = Wide(Local("x.bin"));
  ASSERT_NE(mgr.AddDownloadTo(server.Url("/stall/200000/x.bin"), path, 1), nullptr);
  // Waiting, then running: the same path, however written, is refused.
  EXPECT_FALSE(mgr.AddDownloadTo(server.Url("/files/1000/x.bin"), path, 2));
  EXPECT_FALSE(mgr.AddDownloadTo(server.Url("/files/1000/x.bin"), Wide(dir_.path() + "/./x.bin"), 3));
  mgr.Start();
  observer_.WaitForProgress(1);
  EXPECT_FALSE(mgr.AddDownloadTo(server.Url("/files/1000/x.bin"), path, 4));
  EXPECT_EQ(CCurlHttpFileMgrTesting::WaitingCount(mgr), 0u);
  stall->Release();
  std::vector<Finish> finishes = observer_.WaitForFinishes(1);
  EXPECT_EQ(finishes[0].tag, 1);
  EXPECT_TRUE(finishes[0].result) << finishes[0].file->GetLastError();
  mgr.Stop();
  EXPECT_EQ(observer_.finishes().size(), 1u);
  EXPECT_TRUE(ReadAll(Local("x.bin")) == ContentBytes(0, 200000));
}

// A file the caller takes itself is marked busy but never runs: dropping it
// ends it at once.
TEST_F(CurlHttpFileMgrTest, AFileTakenAndDroppedEnds) {
  CCurlHttpFileMgr mgr;
  ASSERT_NE(mgr.AddDownloadTo("http://127.0.0.1:1/t.bin", Wide(Local("t.bin")), 1), nullptr);
  CCurlHttpFileMgr::FilePtr taken = mgr.TakeNext();
  ASSERT_NE(taken, nullptr);
  EXPECT_TRUE(taken->isBusy());
  CCurlHttpFile* raw = taken.get();
  std::promise<void> dropped;
  std::future<void> done = dropped.get_future();
  std::thread dropper([&] {
    taken.reset();
    dropped.set_value();
  });
  bool ended = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!ended) raw->setBusy(false);  // lets the destructor go, so the failure is reported
  dropper.join();
  EXPECT_TRUE(ended) << "dropping the taken file waited for a run that never came";
}

// The first worker or the first dispatcher thread cannot start: it throws as
// a thread that cannot start does (a system out of threads), once.
class FirstStartFails : public CCurlHttpFileMgr {
 public:
  enum Thread { kWorker, kDispatcher };
  explicit FirstStartFails(Thread failing) : failing_(failing) {}

 protected:
  bool startWorker(threadtask<bool>& worker) override {
    FailTheFirstTime(kWorker);
    return CCurlHttpFileMgr::startWorker(worker);
  }
  bool startDispatcher(threadtask<bool>& dispatcher) override {
    FailTheFirstTime(kDispatcher);
    return CCurlHttpFileMgr::startDispatcher(dispatcher);
  }

 private:
  void FailTheFirstTime(Thread thread) {
    if (thread == failing_ && !failed_.exchange(true)) throw std::runtime_error("threadtask<bool>::start");
  }

  const Thread failing_;
  std::atomic<bool> failed_{false};
};

TEST_F(CurlHttpFileMgrTest, AWorkerThatCannotStartEndsItsDownload) {
  TestHttpServer server(false, DownloadRoutes());
  FirstStartFails mgr(FirstStartFails::kWorker);
  mgr.SetObserver(&observer_);
  CCurlHttpFileMgr::FilePtr a = mgr.AddDownloadTo(server.Url("/files/1000/a.bin"), Wide(Local("a.bin")), 1);
  CCurlHttpFileMgr::FilePtr b = mgr.AddDownloadTo(server.Url("/files/1000/b.bin"), Wide(Local("b.bin")), 2);
  mgr.Start();
  if (!observer_.WaitForFinishesWithin(2, std::chrono::seconds(60))) {
    a->setBusy(false);  // lets the manager's end go through, so the failure is reported
    FAIL() << "the downloads did not end";
  }
  std::vector<Finish> finishes = observer_.finishes();
  ASSERT_EQ(finishes.size(), 2u);
  EXPECT_EQ(finishes[0].tag, 1);
  EXPECT_FALSE(finishes[0].result);
  EXPECT_EQ(std::wstring(a->GetLastError()), L"threadtask<bool>::start");
  EXPECT_FALSE(a->isBusy());
  EXPECT_EQ(finishes[1].tag, 2);
  EXPECT_TRUE(finishes[1].result) << b->GetLastError();
  mgr.Stop();
  EXPECT_FALSE(fs::exists(Local("a.bin")));
  EXPECT_EQ(ReadAll(Local("b.bin")), ContentBytes(0, 1000));
}

TEST_F(CurlHttpFileMgrTest, ADispatcherThatCannotStartIsAFailedStart) {
  TestHttpServer server(false, DownloadRoutes());
  FirstStartFails mgr(FirstStartFails::kDispatcher);
  mgr.SetObserver(&observer_);
  ASSERT_NE(mgr.AddDownloadTo(server.Url("/files/1000/a.bin"), Wide(Local("a.bin")), 1), nullptr);
  EXPECT_FALSE(mgr.Start());
  EXPECT_EQ(CCurlHttpFileMgrTesting::WaitingCount(mgr), 1u);
  EXPECT_TRUE(server.Requests().empty());
  // A later start runs what waits.
  EXPECT_TRUE(mgr.Start());
  std::vector<Finish> finishes = observer_.WaitForFinishes(1);
  EXPECT_TRUE(finishes[0].result) << finishes[0].file->GetLastError();
  mgr.Stop();
  EXPECT_EQ(ReadAll(Local("a.bin")), ContentBytes(0, 1000));
}

}  // namespace
