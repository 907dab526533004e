// A small pool of worker threads that runs named tasks in the order added.
// Tasks can be stopped, paused (their worker thread is suspended) and resumed
// by name or all together.
//
// Starting and ending workers is decided under the task-list lock, together
// with the look for work, so a waiting task that is not paused always has a
// worker (a task that pauses itself hands its place on before it stops). The
// destructor stops everything, tasks removed by name while they ran included,
// and waits for every worker, serving their notifications when it runs on the
// notification window's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/KvVector.h"
#include "foundation/Task.h"
#include "foundation/ThreadCounter.h"
#include "win32/types.h"

// Messages a worker sends to the notification window when it ends.
#define WM_TASKPOOL_WORKER_EXIT 1955
#define WM_TASKPOOL_NONE_RUNNING 1956
#define WM_TASKPOOL_NONE_ALIVE 1957

class CTaskPool {
 public:
  using TaskPtr = std::shared_ptr<ITask>;

  CTaskPool();
  explicit CTaskPool(int32_t maxThreads);  // 0 or less: 1
  ~CTaskPool();
  CTaskPool(const CTaskPool&) = delete;
  CTaskPool& operator=(const CTaskPool&) = delete;

  // Nothing happens when the name is listed already.
  void AddTask(const std::wstring& name, TaskPtr task);
  void AddWorker();
  void StartWorkers();

  bool StopTask(const std::wstring& name);
  bool PauseTask(const std::wstring& name);
  bool ResumeTask(const std::wstring& name);
  void StopAll();
  void PauseAll();
  void ResumeAll();

  bool RequestStop(const TaskPtr& task);
  void StopNow(const TaskPtr& task);
  bool RequestPause(const TaskPtr& task);
  void PauseNow(const TaskPtr& task);
  bool RequestResume(const TaskPtr& task);
  void ResumeNow(const TaskPtr& task);

  bool HasTask(const std::wstring& name);
  // A name that is not listed throws the keyed vector's text.
  TaskPtr GetTask(const std::wstring& name);
  TaskPtr GetTaskAt(size_t position);
  int32_t GetTaskState(const std::wstring& name);  // -1 when not listed
  size_t GetTaskCount();
  std::vector<std::wstring> GetTaskNames();
  int32_t GetUnsuspendedTaskCount();
  TaskPtr FindTaskByState(int32_t mask);
  void RemoveTask(const std::wstring& name);
  void RemoveTaskObject(const TaskPtr& task);
  void LockTasks() { m_taskLock.lock(); }
  void UnlockTasks() { m_taskLock.unlock(); }
  bool IsBusy(bool countSuspended);

  void SetNotifyWindow(HWND hwnd);
  void SetNotifyParam(std::shared_ptr<void> param);

  const CThreadCounter& Counter() const { return m_counter; }

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };

  void WorkerMain();
  void RunTask(const TaskPtr& task);
  // The destructor's steps after stopping the listed tasks.
  void StopUnlisted();
  void WaitForWorkers();
  void Notify(UINT msg);
  // With the task-list lock held: counts one more worker when the pool is not
  // at its maximum; the caller then starts it with SpawnWorker.
  bool ClaimWorkerLocked();
  void SpawnWorker();
  // Claims and starts one worker when `needed`, asked under the task-list
  // lock, holds.
  void StartWorkerIf(const std::function<bool()>& needed);
  // With the task lock held: a paused task's thread runs again.
  void UnpauseLocked(const TaskPtr& task);
  TaskPtr FindTaskByStateLocked(int32_t mask);
  // With the task-list lock held: the position of this very task, or -1.
  int32_t ListedAtLocked(const TaskPtr& task);
  void EraseLocked(const TaskPtr& task);
  TaskPtr TaskByName(const std::wstring& name);

  std::mutex m_poolLock;
  std::vector<Worker> m_workers;
  CThreadCounter m_counter;
  KvVector<std::wstring, TaskPtr> m_tasks;
  std::mutex m_taskLock;
  bool m_closing = false;  // the destructor runs: no task starts any more (task-list lock)
  std::vector<TaskPtr> m_inRun;  // tasks whose run has not returned, listed or not (task-list lock)
  std::mutex m_notifyLock;
  HWND m_notifyWindow = nullptr;
  std::shared_ptr<void> m_notifyParam;
};
