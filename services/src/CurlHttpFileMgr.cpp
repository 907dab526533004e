/*
 * Queues download requests and runs each one on its own worker thread, fed by a single dispatcher
 * thread. AddDownload and AddDownloadTo build a file object, reusing an idle one from the running
 * list when there is one. A request is refused when a waiting or in-worker download has the same
 * full local path; otherwise it joins the waiting queue. The dispatcher moves the queue head into
 * the running list and the in-worker set, then starts a worker that reports onFinish to the
 * observer and leaves the in-worker set. Where both the waiting and running locks are held, the
 * waiting lock is always taken first.
 */
#include "services/CurlHttpFileMgr.h"
#include "services/services_testing.h"

#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

#include "services/DownloadFileName.h"
#include "foundation/TextConvert.h"

namespace {

// How long the dispatcher sleeps on an empty queue, so a new request can wait up to 200 ms before
// its worker starts.
constexpr auto kIdleWait = std::chrono::milliseconds(200);

// One form per file, so that "dir/./a.bin" and "dir/a.bin" are the same path.
std::wstring ComparedPath(const std::wstring& path) {
  std::wstring full;
  // An empty path, or one GetFullPathNameW cannot resolve, is compared as written.
  return FullLocalPath(path, full) ? full : path;
}

}  // namespace

CCurlHttpFileMgr::CCurlHttpFileMgr() = default;

// Workers and the dispatcher call back into this object, so they are stopped and joined before any
// member is destroyed.
CCurlHttpFileMgr::~CCurlHttpFileMgr() { Stop(); }

// Each file made here has this manager as its observer, so its progress is forwarded; without an
// observer the answer is 0.
int CCurlHttpFileMgr::onProgress(CCurlHttpFile* file, int64_t current, int64_t remote) {
  std::lock_guard<std::recursive_mutex> lock(m_observerLock);
  return m_observer ? m_observer->onProgress(this, file, current, remote) : 0;
}

void CCurlHttpFileMgr::SetObserver(CCurlHttpFileMgrObserver* observer) {
  std::lock_guard<std::recursive_mutex> lock(m_observerLock);
  m_observer = observer;
}

// Files stay in m_running after their worker ends (only m_inWorker is erased), so that list
// doubles as a pool of reusable file objects.
CCurlHttpFileMgr::FilePtr CCurlHttpFileMgr::MakeFile(const std::string& url) {
  FilePtr file;
  {
    std::lock_guard<std::recursive_mutex> lock(m_runningLock);
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
      // A file whose worker has not yet erased it, or that is still marked busy, is in use and is
      // skipped.
      if (m_inWorker.count(it->get()) || (*it)->isBusy()) continue;
      file = *it;
      m_running.erase(it);
      break;
    }
  }
  if (file) {
    // A new request on it: nothing of the earlier download may carry over.
    file->clearForReuse();
  } else {
    try {
      file = std::make_shared<CCurlHttpFile>();
    } catch (const std::bad_alloc&) {
      // An allocation failure is thrown as runtime_error.
      throw std::runtime_error("can't new CCurlHttpFile");
    }
  }
  // New and reused files both get their URL and this observer here.
  return MakeFile(file, url);
}

CCurlHttpFileMgr::FilePtr CCurlHttpFileMgr::MakeFile(const FilePtr& file, const std::string& url) {
  file->setUrl(url);
  file->setObserver(this);
  return file;
}

CCurlHttpFileMgr::FilePtr CCurlHttpFileMgr::AddDownload(const std::string& url, const std::wstring& folder,
                                                        int32_t tag) {
  FilePtr file = MakeFile(url);
  // When no name comes from the URL, or the path is busy, nullptr is returned and the file taken
  // for it is dropped unqueued.
  if (!file->setLocalPathFromUrl(url, folder)) return nullptr;
  file->setTag(tag);
  return appendWaitingUnlessBusy(file) ? file : nullptr;
}

CCurlHttpFileMgr::FilePtr CCurlHttpFileMgr::AddDownloadTo(const std::string& url, const std::wstring& localPath,
                                                          int32_t tag) {
  FilePtr file = MakeFile(url);
  file->setTag(tag);
  // The path is used as given, with no name taken from the URL.
  file->setLocalPath(localPath);
  return appendWaitingUnlessBusy(file) ? file : nullptr;
}

// Marks the file busy while the waiting lock is held; dispatchLoop already holds that lock, which
// is recursive.
CCurlHttpFileMgr::FilePtr CCurlHttpFileMgr::TakeNext() {
  std::lock_guard<std::recursive_mutex> lock(m_waitingLock);
  if (m_waiting.empty()) return nullptr;
  FilePtr file = m_waiting.front();
  m_waiting.pop_front();
  file->setBusy(true);
  return file;
}

bool CCurlHttpFileMgr::Start() {
  // A second Start while the dispatcher runs does nothing and reports success.
  if (m_dispatcher.isRunning()) return true;
  m_dispatcher = std::packaged_task<bool()>([this] { return dispatchLoop(); });
  // m_stop is the flag dispatchLoop polls between iterations.
  m_dispatcher.setStopFlag(&m_stop);
  // A thread that cannot start is a failed start, as any other; what waits
  // stays queued for a later one.
  try {
    return startDispatcher(m_dispatcher);
  } catch (const std::exception&) {
    return false;
  }
}

bool CCurlHttpFileMgr::startDispatcher(threadtask<bool>& dispatcher) { return dispatcher.start(); }

// The order matters: the dispatcher goes first so no new worker starts; running files are
// cancelled so their workers return; and workers are joined before the lists that runWorker still
// writes are cleared.
bool CCurlHttpFileMgr::Stop() {
  stopDispatcher();
  cancelRunning();
  joinWorkers();
  {
    std::lock_guard<std::recursive_mutex> lock(m_runningLock);
    m_running.clear();
    m_inWorker.clear();
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_waitingLock);
    m_waiting.clear();
  }
  // Stop reports true in every case.
  std::lock_guard<std::recursive_mutex> lock(m_workerLock);
  m_workers.clear();
  return true;
}

size_t CCurlHttpFileMgrTesting::WaitingCount(CCurlHttpFileMgr& mgr) {
  std::lock_guard<std::recursive_mutex> lock(mgr.m_waitingLock);
  return mgr.m_waiting.size();
}

size_t CCurlHttpFileMgrTesting::RunningCount(CCurlHttpFileMgr& mgr) {
  std::lock_guard<std::recursive_mutex> lock(mgr.m_runningLock);
  return mgr.m_running.size();
}

// Ends only when m_stop is set; each pass handles at most one file.
bool CCurlHttpFileMgr::dispatchLoop() {
  while (!m_stop) {
    FilePtr file;
    {
      // Taken and in running (marked as in a worker) in one step, before its
      // worker exists: a Stop from now on reaches it, and its path stays
      // busy for a later AddDownload.
      std::lock_guard<std::recursive_mutex> lock(m_waitingLock);
      file = TakeNext();
      if (file) appendRunning(file);
    }
    if (!file) {
      // Nothing queued: sleep, then poll again.
      std::this_thread::sleep_for(kIdleWait);
      continue;
    }
    // The worker holds its own shared_ptr, so the file outlives its removal from every list until
    // the worker ends.
    threadtask<bool> worker(std::packaged_task<bool()>([this, file] { return runWorker(file); }));
    bool started = false;
    // Used when start returns false without throwing.
    std::wstring error = L"threadtask<bool>::start";
    try {
      started = startWorker(worker);
    } catch (const std::exception& e) {
      error = Acsi2WideByte(std::string(e.what()));
    }
    if (started) {
      addWorker(std::move(worker));
    } else {
      // A worker that could not start is reported as a finished, failed download.
      failWorker(file, error);
    }
  }
  return true;
}

bool CCurlHttpFileMgr::startWorker(threadtask<bool>& worker) { return worker.start(); }

// Follows the end of runWorker: sets the error, clears busy, sends onFinish(false), then leaves
// the in-worker set. The file stays in m_running for reuse.
void CCurlHttpFileMgr::failWorker(const FilePtr& file, const std::wstring& error) {
  file->setLastError(L"%s", error.c_str());
  file->setBusy(false);
  {
    std::lock_guard<std::recursive_mutex> lock(m_observerLock);
    if (m_observer) m_observer->onFinish(this, file.get(), false);
  }
  std::lock_guard<std::recursive_mutex> lock(m_runningLock);
  m_inWorker.erase(file.get());
}

// Only waiting files and running files still in a worker block a path. For example, with
// "C:\dl\a.bin" waiting, a request for "C:\dl\.\a.bin" is refused.
bool CCurlHttpFileMgr::appendWaitingUnlessBusy(const FilePtr& file) {
  // Resolved before the locks are taken, so the file system call does not hold them.
  const std::wstring path = ComparedPath(file->getLocalPath());
  std::lock_guard<std::recursive_mutex> waiting(m_waitingLock);
  std::lock_guard<std::recursive_mutex> running(m_runningLock);
  for (const FilePtr& other : m_waiting)
    if (ComparedPath(other->getLocalPath()) == path) return false;
  for (const FilePtr& other : m_running)
    if (m_inWorker.count(other.get()) && ComparedPath(other->getLocalPath()) == path) return false;
  m_waiting.push_back(file);
  return true;
}

bool CCurlHttpFileMgr::runWorker(const FilePtr& file) {
  bool result = file->run();
  {
    std::lock_guard<std::recursive_mutex> lock(m_observerLock);
    if (m_observer) m_observer->onFinish(this, file.get(), result);
  }
  // Erased only after onFinish, so while the observer runs, the path still counts as busy and
  // MakeFile cannot reuse the file.
  std::lock_guard<std::recursive_mutex> lock(m_runningLock);
  m_inWorker.erase(file.get());
  return result;
}

void CCurlHttpFileMgr::appendRunning(const FilePtr& file) {
  std::lock_guard<std::recursive_mutex> lock(m_runningLock);
  m_running.push_back(file);
  m_inWorker.insert(file.get());
}

// Cancels every file in the running list, finished ones included.
void CCurlHttpFileMgr::cancelRunning() {
  std::lock_guard<std::recursive_mutex> lock(m_runningLock);
  for (const FilePtr& file : m_running) file->cancel(true);
}

void CCurlHttpFileMgr::clearRunningBusy() {
  std::lock_guard<std::recursive_mutex> lock(m_runningLock);
  for (const FilePtr& file : m_running) file->setBusy(false);
}

// Joining while holding m_workerLock does not deadlock: runWorker takes only the observer and
// running locks.
void CCurlHttpFileMgr::joinWorkers() {
  std::lock_guard<std::recursive_mutex> lock(m_workerLock);
  for (threadtask<bool>& worker : m_workers) worker.join();
}

// Called on each add, so the list does not grow with workers whose result is ready.
void CCurlHttpFileMgr::removeFinishedWorkers() {
  std::lock_guard<std::recursive_mutex> lock(m_workerLock);
  m_workers.remove_if([](const threadtask<bool>& worker) { return worker.isReady(); });
}

void CCurlHttpFileMgr::addWorker(threadtask<bool>&& worker) {
  std::lock_guard<std::recursive_mutex> lock(m_workerLock);
  removeFinishedWorkers();
  m_workers.push_back(std::move(worker));
}

void CCurlHttpFileMgr::stopDispatcher() {
  m_dispatcher.reset();
}
