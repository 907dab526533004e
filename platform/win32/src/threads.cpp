/*
 * Windows thread, timing and critical-section calls built on POSIX. GetTickCount64, GetTickCount
 * and QueryPerformanceCounter all read the same monotonic clock in nanoseconds. A critical section
 * is a recursive pthread mutex, so a thread may enter one it already holds and must leave it as
 * many times as it entered.
 */
#include "win32/threads.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole seconds are scaled to nanoseconds and the fraction is added; for example, 2 s and 500 ns
  // give 2000000500.
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

DWORD GetCurrentThreadId() {
  // The value is thread_local, so the gettid system call runs only on each thread's first call.
  thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // Milliseconds are split into seconds and nanoseconds; for example, 1500 ms becomes 1 s and
  // 500000000 ns.
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the time still left back into ts, so a sleep cut short by a signal resumes
  // for only the remainder.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

ULONGLONG GetTickCount64() { return MonotonicNs() / 1000000ULL; }

// Keeps only the low 32 bits, so the count wraps after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(MonotonicNs());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  // Matches MonotonicNs, which counts in nanoseconds, so a count divided by this frequency gives
  // seconds.
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive, because a critical section lets its owning thread enter it again.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&cs->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_lock(&cs->mutex); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  return pthread_mutex_trylock(&cs->mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_unlock(&cs->mutex); }

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(&cs->mutex); }
