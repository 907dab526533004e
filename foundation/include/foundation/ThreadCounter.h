// Worker counts of the task pool: alive (running or suspended), running, and
// the most allowed to run at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/StateUtil.h"

// Bits of the word the counting steps return.
enum : int32_t {
  COUNTER_NONE_RUNNING = 0x01,  // CurThreadNum <= 0 after the change
  COUNTER_NONE_ALIVE = 0x02,    // AliveThreadNum <= 0 after the change
};

class CThreadCounter {
 public:
  CStateUtil OnThreadStart();
  CStateUtil OnThreadPause();
  CStateUtil OnThreadResume();
  CStateUtil OnThreadExit();
  void AddRunningThread();
  void SubRunningThread();

  int32_t GetAliveThreadNum() const { return AliveThreadNum.load(); }
  int32_t GetCurThreadNum() const { return CurThreadNum.load(); }
  int32_t GetMaxThreadNum() const { return MaxThreadNum.load(); }
  int32_t GetSuspendedThreadNum() const { return AliveThreadNum.load() - CurThreadNum.load(); }
  bool HasRunningThread() const { return CurThreadNum.load() > 0; }
  bool IsMax() const { return CurThreadNum.load() >= MaxThreadNum.load(); }
  bool IsOverMax() const { return MaxThreadNum.load() < CurThreadNum.load(); }
  void SetMaxThreadNum(int32_t max);

  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }

 private:
  CStateUtil Change(int32_t alive, int32_t running);

  std::mutex m_lock;
  std::atomic<int32_t> AliveThreadNum{0};
  std::atomic<int32_t> CurThreadNum{0};
  std::atomic<int32_t> MaxThreadNum{1};
};
