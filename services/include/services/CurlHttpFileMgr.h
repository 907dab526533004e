// Background downloads: callers queue files, a dispatcher thread takes them
// one by one and runs each on a worker thread of its own, and an observer
// hears of every download's progress and end. A finished download's object
// is reused for a later one only after its worker has ended, the observer's
// onFinish included.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "services/CurlHttpFile.h"
#include "services/ThreadTask.h"

class CCurlHttpFileMgr;

class CCurlHttpFileMgrObserver {
 public:
  virtual ~CCurlHttpFileMgrObserver() = default;
  // A non-zero result ends that transfer.
  virtual int onProgress(CCurlHttpFileMgr* mgr, CCurlHttpFile* file, int64_t current, int64_t remote) = 0;
  virtual void onFinish(CCurlHttpFileMgr* mgr, CCurlHttpFile* file, bool result) = 0;
};

class CCurlHttpFileMgr : public CCurlHttpFileInterface {
 public:
  using FilePtr = std::shared_ptr<CCurlHttpFile>;

  CCurlHttpFileMgr();
  ~CCurlHttpFileMgr() override;
  CCurlHttpFileMgr(const CCurlHttpFileMgr&) = delete;
  CCurlHttpFileMgr& operator=(const CCurlHttpFileMgr&) = delete;

  int onProgress(CCurlHttpFile* file, int64_t current, int64_t remote) override;

  void SetObserver(CCurlHttpFileMgrObserver* observer);
  // A finished file from running, or a new one, with the url and this
  // manager as its observer.
  FilePtr MakeFile(const std::string& url);
  FilePtr MakeFile(const FilePtr& file, const std::string& url);
  // Queues a download into the folder under the remote file name; none (and
  // nothing queued) when no name can be found.
  FilePtr AddDownload(const std::string& url, const std::wstring& folder, int32_t tag);
  FilePtr AddDownloadTo(const std::string& url, const std::wstring& localPath, int32_t tag);
  // The oldest waiting file, marked busy; none when nothing waits.
  FilePtr TakeNext();
  bool Start();
  // Ends the dispatcher, cancels every running download (also one whose
  // worker has not begun its request) and waits for every worker.
  bool Stop();

  size_t WaitingCount();
  size_t RunningCount();

 protected:
  bool dispatchLoop();
  bool runWorker(const FilePtr& file);
  void appendWaiting(const FilePtr& file);
  void appendRunning(const FilePtr& file);
  void cancelRunning();
  void clearRunningBusy();
  void joinWorkers();
  void removeFinishedWorkers();
  void addWorker(threadtask<bool>&& worker);
  void stopDispatcher();

 private:
  std::list<FilePtr> m_waiting;
  std::recursive_mutex m_waitingLock;
  std::list<FilePtr> m_running;
  // Files of running whose worker has not ended yet; guarded by the running lock.
  std::set<const CCurlHttpFile*> m_inWorker;
  std::recursive_mutex m_runningLock;
  CCurlHttpFileMgrObserver* m_observer = nullptr;
  threadtask<bool> m_dispatcher;
  std::atomic<bool> m_stop{false};
  std::list<threadtask<bool>> m_workers;
  std::recursive_mutex m_workerLock;
  std::recursive_mutex m_observerLock;
};
