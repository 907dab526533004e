#include "foundation/TaskPool.h"

#include <algorithm>
#include <system_error>

#include "win32/messages.h"
#include "win32/thread_suspend.h"
#include "win32/threads.h"

CTaskPool::CTaskPool() = default;

CTaskPool::CTaskPool(int32_t maxThreads) { m_counter.SetMaxThreadNum(maxThreads > 0 ? maxThreads : 1); }

CTaskPool::~CTaskPool() {
  {
    // A stopped task's worker would otherwise go on to the tasks still waiting.
    std::lock_guard<std::mutex> lock(m_taskLock);
    m_closing = true;
  }
  StopAll();
  StopUnlisted();
  WaitForWorkers();
  std::lock_guard<std::mutex> lock(m_notifyLock);
  m_notifyParam.reset();
}

void CTaskPool::StopUnlisted() {
  // A task removed by name while it ran or was paused is stopped all the
  // same: otherwise its worker, perhaps suspended, would never end.
  std::vector<TaskPtr> unlisted;
  {
    std::lock_guard<std::mutex> lock(m_taskLock);
    for (const TaskPtr& t : m_inRun)
      if (ListedAtLocked(t) < 0) unlisted.push_back(t);
  }
  for (const TaskPtr& t : unlisted)
    if (RequestStop(t)) StopNow(t);
}

void CTaskPool::WaitForWorkers() {
  // The workers' notifications are sent synchronously: when this thread owns
  // the notification window, it serves them while it waits.
  HWND notify = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_notifyLock);
    notify = m_notifyWindow;
  }
  const bool serveSends = notify && GetWindowThreadProcessId(notify, nullptr) == GetCurrentThreadId();
  // Every worker is joined here, also those that ended on their own.
  for (;;) {
    std::vector<Worker> workers;
    {
      std::lock_guard<std::mutex> lock(m_poolLock);
      if (m_workers.empty()) break;
      bool allDone = true;
      for (const Worker& w : m_workers) allDone = allDone && w.done;
      if (!serveSends || allDone) workers.swap(m_workers);
    }
    if (workers.empty()) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
      continue;
    }
    for (Worker& w : workers)
      if (w.thread.joinable()) w.thread.join();
  }
}

// ---- Workers ------------------------------------------------------------------

bool CTaskPool::ClaimWorkerLocked() {
  if (m_counter.IsMax()) return false;
  m_counter.OnThreadStart();
  return true;
}

void CTaskPool::SpawnWorker() {
  std::vector<Worker> finished;
  {
    std::lock_guard<std::mutex> lock(m_poolLock);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
      if (it->done) {
        finished.push_back(std::move(*it));
        it = m_workers.erase(it);
      } else {
        ++it;
      }
    }
    try {
      m_workers.push_back(Worker{std::thread(&CTaskPool::WorkerMain, this), false});
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> tasks(m_taskLock);
      m_counter.OnThreadExit();  // no thread: the count goes back
    }
  }
  // A finished worker has at most its last instructions left.
  for (Worker& w : finished) w.thread.join();
}

void CTaskPool::StartWorkerIf(const std::function<bool()>& needed) {
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(m_taskLock);
    start = needed() && ClaimWorkerLocked();
  }
  if (start) SpawnWorker();
}

void CTaskPool::AddWorker() {
  {
    std::lock_guard<std::mutex> lock(m_taskLock);
    m_counter.OnThreadStart();
  }
  SpawnWorker();
}

void CTaskPool::StartWorkers() {
  int missing = 0;
  {
    std::lock_guard<std::mutex> lock(m_taskLock);
    while (ClaimWorkerLocked()) ++missing;
  }
  while (missing-- > 0) SpawnWorker();
}

void CTaskPool::WorkerMain() {
  CStateUtil exitState;
  for (;;) {
    TaskPtr resume, run;
    {
      std::lock_guard<std::mutex> lock(m_taskLock);
      // Looking for work and deciding to end happen under one lock with the
      // adders' decisions, so no task is left without a worker.
      if (m_counter.IsOverMax()) {
        exitState = m_counter.OnThreadExit();
        break;
      }
      resume = FindTaskByStateLocked(TASK_RESUME_REQUESTED);
      if (!resume && !m_closing) run = FindTaskByStateLocked(TASK_WAITING);
      if (!resume && !run) {
        exitState = m_counter.OnThreadExit();
        break;
      }
    }
    if (resume) ResumeNow(resume);
    else RunTask(run);
  }
  Notify(WM_TASKPOOL_WORKER_EXIT);
  if (exitState.CheckState(COUNTER_NONE_RUNNING)) Notify(WM_TASKPOOL_NONE_RUNNING);
  if (exitState.CheckState(COUNTER_NONE_ALIVE)) Notify(WM_TASKPOOL_NONE_ALIVE);
  std::lock_guard<std::mutex> lock(m_poolLock);
  for (Worker& w : m_workers)
    if (w.thread.get_id() == std::this_thread::get_id()) w.done = true;
}

void CTaskPool::RunTask(const TaskPtr& task) {
  {
    std::lock_guard<std::mutex> lock(task->m_lock);
    if (!task->CheckState(TASK_WAITING)) return;
    std::lock_guard<std::mutex> tasks(m_taskLock);
    // Found just before the destructor began or the task was dropped: the
    // stopping walk has passed it by, so it must not start now.
    if (m_closing || ListedAtLocked(task) < 0) return;
    task->RemoveState(TASK_WAITING);
    task->AddState(TASK_RUNNING);
    task->SetThread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetCurrentThreadId()));
    task->m_inRun = true;
    task->m_threadId = GetCurrentThreadId();
    m_inRun.push_back(task);
  }
  task->Run();
  // A suspension that reaches this thread after Run has returned must not
  // stop it in the middle of the bookkeeping below.
  Win32HoldSuspension();
  {
    std::lock_guard<std::mutex> lock(task->m_lock);
    task->m_inRun = false;
    // Paused as its run returned: the pause has nothing left to hold.
    if (task->CheckState(TASK_PAUSED)) UnpauseLocked(task);
  }
  Win32ReleaseSuspension();
  // A task whose run has returned always leaves the list, paused or not.
  std::lock_guard<std::mutex> lock(m_taskLock);
  m_inRun.erase(std::find(m_inRun.begin(), m_inRun.end(), task));
  EraseLocked(task);
}

// ---- Adding, stopping, pausing, resuming -------------------------------------------

void CTaskPool::AddTask(const std::wstring& name, TaskPtr task) {
  if (!task) return;
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(m_taskLock);
    if (m_tasks.IndexOf(name) >= 0) return;
    m_tasks.Add(name, task);
    start = ClaimWorkerLocked();
  }
  if (start) SpawnWorker();
}

bool CTaskPool::RequestStop(const TaskPtr& task) {
  std::lock_guard<std::mutex> lock(task->m_lock);
  if (task->CheckState(TASK_RUNNING)) {
    task->AddState(TASK_STOP_REQUESTED);
    return true;
  }
  std::lock_guard<std::mutex> tasks(m_taskLock);
  EraseLocked(task);
  return false;
}

void CTaskPool::StopNow(const TaskPtr& task) {
  {
    std::lock_guard<std::mutex> lock(task->m_lock);
    if (!task->CheckState(TASK_STOP_REQUESTED)) return;
    if (task->CheckState(TASK_PAUSED)) UnpauseLocked(task);
    task->RemoveState(TASK_STOP_REQUESTED);
    task->AddState(TASK_STOPPED);
  }
  task->Stop();
}

bool CTaskPool::RequestPause(const TaskPtr& task) {
  std::lock_guard<std::mutex> lock(task->m_lock);
  if (!task->CheckState(TASK_RUNNING)) {
    task->RemoveState(TASK_WAITING);
    return false;
  }
  if (task->CheckState(TASK_RESUME_REQUESTED)) {
    task->RemoveState(TASK_RESUME_REQUESTED);
    return false;
  }
  if (task->GetState() & (TASK_STOP_REQUESTED | TASK_STOPPED | TASK_PAUSED)) return false;
  task->AddState(TASK_PAUSE_REQUESTED);
  return true;
}

void CTaskPool::PauseNow(const TaskPtr& task) {
  bool self = false;
  {
    std::lock_guard<std::mutex> lock(task->m_lock);
    if (!task->CheckState(TASK_PAUSE_REQUESTED)) return;
    task->RemoveState(TASK_PAUSE_REQUESTED);
    if (!task->m_inRun) return;  // its run has returned: nothing to hold
    task->AddState(TASK_PAUSED);
    m_counter.OnThreadPause();
    if (task->m_thread != INVALID_HANDLE_VALUE) {
      // A task pausing itself holds its stop until the worker below has been
      // started, or the tasks still waiting could be left without one. The
      // suspension is counted now, so a resume meanwhile is not lost.
      self = task->m_threadId == GetCurrentThreadId();
      if (self) Win32HoldSuspension();
      // Asynchronous; decided under the task lock, so the worker sees the
      // pause as soon as its run returns.
      SuspendThread(task->m_thread);
    }
  }
  // Other tasks go on while this one holds its worker.
  StartWorkerIf([this] { return static_cast<int32_t>(m_tasks.Size()) != m_counter.GetSuspendedThreadNum(); });
  if (self) Win32ReleaseSuspension();
}

bool CTaskPool::RequestResume(const TaskPtr& task) {
  {
    std::lock_guard<std::mutex> lock(task->m_lock);
    if (task->CheckState(TASK_STOP_REQUESTED)) return false;
    if (!task->CheckState(TASK_RUNNING)) task->AddState(TASK_WAITING);
    if (task->CheckState(TASK_PAUSE_REQUESTED)) task->RemoveState(TASK_PAUSE_REQUESTED);
    if (task->CheckState(TASK_PAUSED)) task->AddState(TASK_RESUME_REQUESTED);
  }
  return !m_counter.IsMax();
}

void CTaskPool::ResumeNow(const TaskPtr& task) {
  std::lock_guard<std::mutex> lock(task->m_lock);
  if (!task->CheckState(TASK_RESUME_REQUESTED)) return;
  task->RemoveState(TASK_RESUME_REQUESTED);
  // Stopping may have resumed it already: its worker is counted once.
  if (task->CheckState(TASK_PAUSED)) UnpauseLocked(task);
}

void CTaskPool::UnpauseLocked(const TaskPtr& task) {
  // A resume still asked for is answered by this one.
  task->RemoveState(TASK_PAUSED | TASK_RESUME_REQUESTED);
  task->AddState(TASK_RESUMED);
  m_counter.OnThreadResume();
  ResumeThread(task->m_thread);
}

bool CTaskPool::StopTask(const std::wstring& name) {
  TaskPtr task = TaskByName(name);
  if (!task) return false;
  if (RequestStop(task)) StopNow(task);
  return true;
}

bool CTaskPool::PauseTask(const std::wstring& name) {
  TaskPtr task = TaskByName(name);
  if (!task) return false;
  if (RequestPause(task)) PauseNow(task);
  return true;
}

bool CTaskPool::ResumeTask(const std::wstring& name) {
  TaskPtr task = TaskByName(name);
  if (!task) return false;
  if (RequestResume(task)) ResumeNow(task);
  // A task made waiting again needs a worker when all have ended meanwhile.
  StartWorkerIf([this] { return FindTaskByStateLocked(TASK_WAITING) || FindTaskByStateLocked(TASK_RESUME_REQUESTED); });
  return true;
}

void CTaskPool::StopAll() {
  // Walked by task, not by position: a stopped task whose run returns leaves
  // the list during the walk, and the tasks behind it move up.
  std::vector<TaskPtr> stopped;  // since the walk last started over
  for (;;) {
    TaskPtr task;
    {
      std::lock_guard<std::mutex> lock(m_taskLock);
      for (size_t i = 0; !task && i < m_tasks.Size(); ++i)
        if (std::find(stopped.begin(), stopped.end(), m_tasks.At(i)) == stopped.end()) task = m_tasks.At(i);
    }
    if (!task) break;
    if (RequestStop(task)) {
      StopNow(task);
      stopped.push_back(task);
    } else {
      stopped.clear();  // a task not yet started was dropped: start again
    }
  }
}

void CTaskPool::PauseAll() {
  std::vector<TaskPtr> tasks;
  {
    std::lock_guard<std::mutex> lock(m_taskLock);
    for (size_t i = 0; i < m_tasks.Size(); ++i) tasks.push_back(m_tasks.At(i));
  }
  for (const TaskPtr& t : tasks) RequestPause(t);
  StartWorkerIf([] { return true; });
}

void CTaskPool::ResumeAll() {
  std::vector<TaskPtr> tasks;
  {
    std::lock_guard<std::mutex> lock(m_taskLock);
    for (size_t i = 0; i < m_tasks.Size(); ++i) tasks.push_back(m_tasks.At(i));
  }
  int wanted = 0;
  for (const TaskPtr& t : tasks)
    if (RequestResume(t)) ++wanted;
  int started = 0;
  {
    std::lock_guard<std::mutex> lock(m_taskLock);
    while (started < wanted && ClaimWorkerLocked()) ++started;
  }
  while (started-- > 0) SpawnWorker();
}

// ---- Queries -------------------------------------------------------------------------

CTaskPool::TaskPtr CTaskPool::TaskByName(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(m_taskLock);
  int32_t i = m_tasks.IndexOf(name);
  return i < 0 ? TaskPtr() : m_tasks.At(static_cast<size_t>(i));
}

bool CTaskPool::HasTask(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(m_taskLock);
  return m_tasks.IndexOf(name) >= 0;
}

CTaskPool::TaskPtr CTaskPool::GetTask(const std::wstring& name) {
  // Listed tasks are never null; the throw happens outside the lock.
  if (TaskPtr task = TaskByName(name)) return task;
  throw KvVector<std::wstring, TaskPtr>::kMissingKeyText;
}

CTaskPool::TaskPtr CTaskPool::GetTaskAt(size_t position) {
  std::lock_guard<std::mutex> lock(m_taskLock);
  return position < m_tasks.Size() ? m_tasks.At(position) : TaskPtr();
}

int32_t CTaskPool::GetTaskState(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(m_taskLock);
  int32_t i = m_tasks.IndexOf(name);
  return i < 0 ? -1 : m_tasks.At(static_cast<size_t>(i))->GetState();
}

size_t CTaskPool::GetTaskCount() {
  std::lock_guard<std::mutex> lock(m_taskLock);
  return m_tasks.Size();
}

std::vector<std::wstring> CTaskPool::GetTaskNames() {
  std::lock_guard<std::mutex> lock(m_taskLock);
  return m_tasks.Keys();
}

int32_t CTaskPool::GetUnsuspendedTaskCount() {
  std::lock_guard<std::mutex> lock(m_taskLock);
  return static_cast<int32_t>(m_tasks.Size()) - m_counter.GetSuspendedThreadNum();
}

CTaskPool::TaskPtr CTaskPool::FindTaskByStateLocked(int32_t mask) {
  for (size_t i = 0; i < m_tasks.Size(); ++i)
    if (m_tasks.At(i)->CheckState(mask)) return m_tasks.At(i);
  return TaskPtr();
}

CTaskPool::TaskPtr CTaskPool::FindTaskByState(int32_t mask) {
  std::lock_guard<std::mutex> lock(m_taskLock);
  return FindTaskByStateLocked(mask);
}

void CTaskPool::RemoveTask(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(m_taskLock);
  m_tasks.Erase(name);
}

void CTaskPool::RemoveTaskObject(const TaskPtr& task) {
  std::lock_guard<std::mutex> lock(m_taskLock);
  EraseLocked(task);
}

int32_t CTaskPool::ListedAtLocked(const TaskPtr& task) {
  for (size_t i = 0; i < m_tasks.Size(); ++i)
    if (m_tasks.At(i) == task) return static_cast<int32_t>(i);
  return -1;
}

void CTaskPool::EraseLocked(const TaskPtr& task) {
  int32_t i = ListedAtLocked(task);
  if (i >= 0) m_tasks.EraseAt(static_cast<size_t>(i));
}

bool CTaskPool::IsBusy(bool countSuspended) {
  return m_counter.GetCurThreadNum() >= 1 || (countSuspended && m_counter.GetSuspendedThreadNum() >= 1);
}

// ---- Notifications --------------------------------------------------------------------

void CTaskPool::SetNotifyWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(m_notifyLock);
  m_notifyWindow = hwnd;
}

void CTaskPool::SetNotifyParam(std::shared_ptr<void> param) {
  std::lock_guard<std::mutex> lock(m_notifyLock);
  m_notifyParam = std::move(param);
}

void CTaskPool::Notify(UINT msg) {
  HWND hwnd;
  std::shared_ptr<void> param;
  {
    std::lock_guard<std::mutex> lock(m_notifyLock);
    hwnd = m_notifyWindow;
    param = m_notifyParam;
  }
  if (hwnd) SendMessageW(hwnd, msg, reinterpret_cast<WPARAM>(param.get()), 0);
}
