// Background downloads: callers queue files, a dispatcher thread takes them
// one by one and runs each on a worker thread of its own, and an observer
// hears of every download's progress and end. A finished download's object
// is reused for a later one only after its worker has ended, the observer's
// onFinish included. A local path that is waiting or being downloaded is
// refused to a second download, and a download whose worker thread cannot
// start ends at once with that failure.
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
  // A finished file from running (in a new object's state) or a new one,
  // with the url and this manager as its observer.
  FilePtr MakeFile(const std::string& url);
  FilePtr MakeFile(const FilePtr& file, const std::string& url);
  // Queues a download into the folder under the remote file name (made
  // unique in the folder); none (and nothing queued) when no name can be
  // found or that path is being downloaded.
  FilePtr AddDownload(const std::string& url, const std::wstring& folder, int32_t tag);
  // As AddDownload, to the given path; none when it is being downloaded.
  FilePtr AddDownloadTo(const std::string& url, const std::wstring& localPath, int32_t tag);
  // The oldest waiting file, marked busy; none when nothing waits.
  FilePtr TakeNext();
  // Starts the dispatcher (true when it runs already); false when its thread
  // cannot start, the queue kept.
  bool Start();
  // Ends the dispatcher, cancels every running download (also one whose
  // worker has not begun its request) and waits for every worker.
  bool Stop();

 protected:
  bool dispatchLoop();
  // Starts a download's worker thread; a seam for tests of a thread that
  // cannot start.
  virtual bool startWorker(threadtask<bool>& worker);
  // Starts the dispatcher thread; a seam as startWorker.
  virtual bool startDispatcher(threadtask<bool>& dispatcher);
  bool runWorker(const FilePtr& file);
  // Ends a download whose worker did not start: the failure goes to the
  // observer and the file is free again.
  void failWorker(const FilePtr& file, const std::wstring& error);
  // Appends to waiting unless its local path is waiting or in a worker.
  bool appendWaitingUnlessBusy(const FilePtr& file);
  void appendRunning(const FilePtr& file);
  void cancelRunning();
  void clearRunningBusy();
  void joinWorkers();
  void removeFinishedWorkers();
  void addWorker(threadtask<bool>&& worker);
  void stopDispatcher();

 private:
  // Reads the queues for tests (services/services_testing.h).
  friend struct CCurlHttpFileMgrTesting;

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
