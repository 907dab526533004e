/*
 * ITask keeps a handle to the thread that runs it, opened with suspend and resume rights, so other
 * threads can suspend or resume that thread.
 */
#include "foundation/Task.h"

#include "win32/thread_suspend.h"
#include "win32/threads.h"

ITask::~ITask() { SetThread(INVALID_HANDLE_VALUE); }

void ITask::SetThread(HANDLE thread) {
  if (m_thread != INVALID_HANDLE_VALUE && m_thread) CloseHandle(m_thread);
  // A null handle is stored as INVALID_HANDLE_VALUE, so one compare covers both.
  m_thread = thread ? thread : INVALID_HANDLE_VALUE;
}

int ITask::Execute() {
  SetThread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetCurrentThreadId()));
  return Run();
}

DWORD ITask::Suspend() {
  // -1 as a DWORD is the value SuspendThread itself returns on failure.
  return m_thread == INVALID_HANDLE_VALUE ? static_cast<DWORD>(-1) : SuspendThread(m_thread);
}

DWORD ITask::Resume() {
  return m_thread == INVALID_HANDLE_VALUE ? static_cast<DWORD>(-1) : ResumeThread(m_thread);
}
