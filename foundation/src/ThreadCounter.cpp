/*
 * Tracks how many worker threads are alive and how many are running, under one lock. Each event
 * adjusts both counts through Change, which reports when either count has reached zero or below.
 */
#include "foundation/ThreadCounter.h"

CStateUtil CThreadCounter::Change(int32_t alive, int32_t running) {
  std::lock_guard<std::mutex> lock(m_lock);
  int32_t a = AliveThreadNum.fetch_add(alive) + alive;
  // fetch_add returns the old value, so adding the delta gives the new count.
  int32_t c = CurThreadNum.fetch_add(running) + running;
  CStateUtil result;
  if (c <= 0) result.AddState(COUNTER_NONE_RUNNING);
  if (a <= 0) result.AddState(COUNTER_NONE_ALIVE);
  return result;
}

CStateUtil CThreadCounter::OnThreadStart() {
  // A start reports no states, although Change computed them.
  Change(1, 1);
  return CStateUtil();
}

CStateUtil CThreadCounter::OnThreadPause() { return Change(0, -1); }
CStateUtil CThreadCounter::OnThreadResume() { return Change(0, 1); }
CStateUtil CThreadCounter::OnThreadExit() { return Change(-1, -1); }

void CThreadCounter::AddRunningThread() { Change(0, 1); }
void CThreadCounter::SubRunningThread() { Change(0, -1); }

void CThreadCounter::SetMaxThreadNum(int32_t max) {
  std::lock_guard<std::mutex> lock(m_lock);
  MaxThreadNum.store(max);
}
