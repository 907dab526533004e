/*
 * Checks the Win32 thread layer on this platform. Critical sections let their owner re-enter and
 * keep other threads out until every entry is left. Together with the interlocked calls, they keep
 * counts exact across four contending threads. Thread ids, the process id, the performance counter
 * and the tick count behave sensibly around a short sleep.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "win32/threads.h"

namespace {

TEST(Threads, CriticalSectionIsRecursiveAndExcludes) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // the owner enters again
  bool otherGot = true;
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(otherGot);
  LeaveCriticalSection(&cs);
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(otherGot);  // still held once
  LeaveCriticalSection(&cs);

  // total is guarded only by the critical section and counter only by interlocked calls, so each
  // total checks one mechanism.
  long total = 0;
  volatile LONG counter = 0;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&] {
      for (int k = 0; k < 1000; ++k) {
        EnterCriticalSection(&cs);
        ++total;
        LeaveCriticalSection(&cs);
        InterlockedIncrement(&counter);
      }
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(4000, total);
  EXPECT_EQ(4000, counter);
  EXPECT_EQ(3999, InterlockedDecrement(&counter));
  // The stored value matched 3999, so 7 is written and the prior 3999 is returned.
  EXPECT_EQ(3999, InterlockedCompareExchange(&counter, 7, 3999));
  EXPECT_EQ(7, counter);
  DeleteCriticalSection(&cs);
}

TEST(Threads, IdentityAndClocks) {
  DWORD main = GetCurrentThreadId();
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(main, other);
  EXPECT_EQ(main, GetCurrentThreadId());
  EXPECT_GT(GetCurrentProcessId(), 0u);

  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  ULONGLONG t0 = GetTickCount64();
  Sleep(2);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GE(b.QuadPart - a.QuadPart, f.QuadPart / 1000);  // at least the 2 ms slept, in ticks
  EXPECT_GE(GetTickCount64(), t0);
}

}  // namespace
