/*
 * Emulates SuspendThread and ResumeThread with two real-time signals. Each thread gets a
 * ThreadRecord on first use, listed in Registry by id as a weak_ptr while handles from OpenThread
 * share ownership. SuspendThread raises the record's count and, going from 0 to 1, signals the
 * thread, whose handler sleeps in sigsuspend until ResumeThread brings the count back to 0 and
 * sends the wake signal. Win32HoldSuspension and Win32ReleaseSuspension bracket code that must not
 * stop: a suspend arriving inside is marked pending and carried out when the last hold ends.
 */
#include "win32/thread_suspend.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "win32/errors.h"
#include "win32/threads.h"

namespace {

int SuspendSignal() { return SIGRTMIN + 3; }
int ResumeSignal() { return SIGRTMIN + 4; }

struct ThreadRecord {
  pthread_t thread;
  DWORD id;
  std::mutex lock;  // guards alive against the thread's exit
  bool alive = true;
  // Suspend count; the thread stays stopped while it is above zero.
  std::atomic<int> count{0};
  // Nesting depth of Win32HoldSuspension on this thread.
  std::atomic<int> holds{0};
  // Set when a suspend signal arrived during a hold.
  std::atomic<bool> pending{false};
};

std::mutex g_registryLock;
std::map<DWORD, std::weak_ptr<ThreadRecord>>& Registry() {
  // Allocated and never freed, so it stays usable for thread-exit destructors that run late in
  // process shutdown.
  static auto* registry = new std::map<DWORD, std::weak_ptr<ThreadRecord>>;
  return *registry;
}

// Plain pointer for the signal handler; the holder below owns the record.
thread_local ThreadRecord* t_record = nullptr;

// Waits with the resume signal unblocked only inside sigsuspend, so a resume
// between the test and the wait is not lost.
void WaitWhileSuspended(ThreadRecord* r) {
  sigset_t wait;
  pthread_sigmask(SIG_SETMASK, nullptr, &wait);
  // The current mask minus the resume signal, which is blocked here otherwise, so it can only land
  // inside sigsuspend.
  sigdelset(&wait, ResumeSignal());
  while (r->count.load() > 0) sigsuspend(&wait);
}

void OnSuspendSignal(int) {
  int saved = errno;
  if (ThreadRecord* r = t_record) {
    // During a hold the stop is deferred to Win32ReleaseSuspension; unregistered threads ignore
    // the signal.
    if (r->holds.load() > 0) r->pending.store(true);
    else WaitWhileSuspended(r);
  }
  errno = saved;
}

// Installed so the resume signal only interrupts sigsuspend; without a handler its default action
// would end the process.
void OnResumeSignal(int) {}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = OnSuspendSignal;
    sigemptyset(&sa.sa_mask);
    // Resume stays blocked while the handler runs, keeping the test-then-wait order above.
    sigaddset(&sa.sa_mask, ResumeSignal());
    sa.sa_flags = SA_RESTART;
    sigaction(SuspendSignal(), &sa, nullptr);
    struct sigaction sr {};
    sr.sa_handler = OnResumeSignal;
    sigemptyset(&sr.sa_mask);
    sr.sa_flags = SA_RESTART;
    sigaction(ResumeSignal(), &sr, nullptr);
  });
}

void WaitIfSuspended(ThreadRecord* r) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, ResumeSignal());
  // Blocks the resume signal before testing count, as the handler's mask does, then restores the
  // old mask.
  pthread_sigmask(SIG_BLOCK, &block, &old);
  WaitWhileSuspended(r);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Registers the thread on first use and marks it ended at thread exit.
struct RecordHolder {
  std::shared_ptr<ThreadRecord> record;
  ~RecordHolder() {
    if (!record) return;
    Win32HoldSuspension();  // never stop while holding the record's lock
    {
      std::lock_guard<std::mutex> lock(record->lock);
      record->alive = false;
    }
    {
      std::lock_guard<std::mutex> lock(g_registryLock);
      auto it = Registry().find(record->id);
      // Erased only if the entry is still this record, since a later thread may have reused the
      // id.
      if (it != Registry().end() && it->second.lock() == record) Registry().erase(it);
    }
    t_record = nullptr;
  }
};
thread_local RecordHolder t_holder;

std::shared_ptr<ThreadRecord> CurrentRecord() {
  if (!t_holder.record) {
    InstallHandlers();
    auto r = std::make_shared<ThreadRecord>();
    r->thread = pthread_self();
    r->id = GetCurrentThreadId();
    {
      std::lock_guard<std::mutex> lock(g_registryLock);
      Registry()[r->id] = r;
    }
    t_holder.record = r;
    t_record = r.get();
  }
  return t_holder.record;
}

class ThreadHandle : public Win32KernelObject {
 public:
  explicit ThreadHandle(std::shared_ptr<ThreadRecord> r) : record(std::move(r)) {}
  std::shared_ptr<ThreadRecord> record;
};

ThreadRecord* RecordOf(HANDLE h) {
  auto* object = static_cast<Win32KernelObject*>(h);
  // dynamic_cast turns away handles of other kernel object kinds.
  auto* handle = (h && h != INVALID_HANDLE_VALUE) ? dynamic_cast<ThreadHandle*>(object) : nullptr;
  return handle ? handle->record.get() : nullptr;
}

}  // namespace

HANDLE OpenThread(DWORD, BOOL, DWORD threadId) {
  std::shared_ptr<ThreadRecord> r;
  // The calling thread is registered on demand; another thread is found only if it registered
  // itself and its record is still alive.
  if (threadId == GetCurrentThreadId()) {
    r = CurrentRecord();
  } else {
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto it = Registry().find(threadId);
    if (it != Registry().end()) r = it->second.lock();
  }
  if (!r) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return new ThreadHandle(std::move(r));
}

// The record of a live thread, its lock taken; null (ERROR_INVALID_HANDLE) otherwise.
static ThreadRecord* LockLiveRecord(HANDLE thread, std::unique_lock<std::mutex>& lock) {
  ThreadRecord* r = RecordOf(thread);
  if (r) {
    lock = std::unique_lock<std::mutex>(r->lock);
    if (r->alive) return r;
    lock.unlock();
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

DWORD SuspendThread(HANDLE thread) {
  std::unique_lock<std::mutex> lock;
  ThreadRecord* r = LockLiveRecord(thread, lock);
  if (!r) return static_cast<DWORD>(-1);
  // Returns the previous count: the first call returns 0 and sends the stop signal, a second
  // returns 1 and sends nothing.
  int previous = r->count.fetch_add(1);
  if (previous == 0) {
    // A thread stopping itself stops inside pthread_kill (unless suspension
    // is held off): it must not keep the lock that ResumeThread needs.
    if (pthread_equal(r->thread, pthread_self())) lock.unlock();
    pthread_kill(r->thread, SuspendSignal());
  }
  return static_cast<DWORD>(previous);
}

DWORD ResumeThread(HANDLE thread) {
  std::unique_lock<std::mutex> lock;
  ThreadRecord* r = LockLiveRecord(thread, lock);
  if (!r) return static_cast<DWORD>(-1);
  int previous = r->count.load();
  // At 0 nothing changes and 0 is returned; going from 1 to 0 sends the wake signal.
  if (previous > 0 && r->count.fetch_sub(1) == 1) pthread_kill(r->thread, ResumeSignal());
  return static_cast<DWORD>(previous);
}

void Win32HoldSuspension() {
  ThreadRecord* r = CurrentRecord().get();
  r->holds.fetch_add(1);
}

void Win32ReleaseSuspension() {
  ThreadRecord* r = t_record;
  if (!r) return;
  // Only the outermost release acts on a pending stop, waiting then until resumed.
  if (r->holds.fetch_sub(1) == 1 && r->pending.exchange(false)) WaitIfSuspended(r);
}
