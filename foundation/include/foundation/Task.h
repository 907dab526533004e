// A named piece of work for the task pool: Run does it on a worker thread,
// Stop asks a running Run to finish early (called on the stopping thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "win32/types.h"

// Bits of a task's state word.
enum : int32_t {
  TASK_WAITING = 0x01,         // listed, not started; a worker may take it
  TASK_RUNNING = 0x02,         // a worker has started it (stays set)
  TASK_STOP_REQUESTED = 0x04,
  TASK_STOPPED = 0x08,
  TASK_PAUSE_REQUESTED = 0x10,
  TASK_PAUSED = 0x20,          // its worker thread is suspended
  TASK_RESUME_REQUESTED = 0x40,
  TASK_RESUMED = 0x80,
};

class CTaskPool;

class ITask {
 public:
  ITask() = default;
  ITask(const ITask&) = delete;
  ITask& operator=(const ITask&) = delete;

  virtual int Run() = 0;
  virtual void Stop() = 0;

  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }
  // Records a handle to the calling thread, then runs the task on it.
  int Execute();
  void CallStop() { Stop(); }
  DWORD Suspend();
  DWORD Resume();

  int32_t GetState() const { return m_state.load(); }
  int32_t SetState(int32_t state) { return m_state.exchange(state); }
  int32_t AddState(int32_t bits) { return m_state.fetch_or(bits); }
  int32_t RemoveState(int32_t bits) { return m_state.fetch_and(~bits); }
  bool CheckState(int32_t bits) const { return (m_state.load() & bits) == bits; }
  // Takes ownership of the handle; the previous one is closed.
  void SetThread(HANDLE thread);
  HANDLE GetThread() const { return m_thread; }

 protected:
  // Tasks are owned through a shared pointer made for their own class.
  ~ITask();

 private:
  friend class CTaskPool;

  std::mutex m_lock;
  std::atomic<int32_t> m_state{TASK_WAITING};
  HANDLE m_thread = INVALID_HANDLE_VALUE;
  bool m_inRun = false;  // between the start and the return of Run (task lock)
  DWORD m_threadId = 0;  // the worker running it (task lock)
};
