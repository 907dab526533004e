// Message queues, sends across threads, posting order, timers and window lifetime.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "win32/modal_loop.h"
#include "win32/windows.h"
#include "../support/test_window_class.h"

namespace {

// A window whose procedure is a std::function, so each test writes its handler inline.
struct TestWindow {
  // Every message goes here once GWLP_USERDATA is set; an empty handler falls back to
  // DefWindowProcW.
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> handler;
  HWND hwnd = nullptr;

  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The this pointer passed to CreateWindowExW arrives in WM_NCCREATE's create parameters and is
    // stored in GWLP_USERDATA. A message that comes before that finds null and gets the default
    // handling.
    if (m == WM_NCCREATE) SetWindowLongPtrW(h, GWLP_USERDATA, (LONG_PTR)((CREATESTRUCTW*)l)->lpCreateParams);
    auto* self = (TestWindow*)GetWindowLongPtrW(h, GWLP_USERDATA);
    if (self && self->handler) return self->handler(h, m, w, l);
    return DefWindowProcW(h, m, w, l);
  }

  static void Register() {
    // A function-local static registers the class once per process, and later calls only recheck
    // the result. ASSERT_TRUE returns from Register alone, not from the calling test.
    static bool done = RegisterTestWindowClass(L"LumivexTestWindow", Proc);
    ASSERT_TRUE(done);
  }

  // By default the window is message-only (HWND_MESSAGE). Tests pass nullptr for a top-level
  // window or a real parent with a style.
  explicit TestWindow(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> h, HWND parent = HWND_MESSAGE,
                      DWORD style = 0)
      : handler(std::move(h)) {
    Register();
    // If creation fails, hwnd is left null, which CreateFailsWhenTheProcedureRefuses checks.
    hwnd = CreateWindowExW(0, L"LumivexTestWindow", L"test", style, 0, 0, 100, 100, parent, nullptr, nullptr, this);
  }
  ~TestWindow() {
    // The destructor destroys the window only from its owner thread, because DestroyWindow fails
    // from any other thread. Setting hwnd to null beforehand leaves the window to its thread's
    // end.
    if (IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) DestroyWindow(hwnd);
  }
};

// A handler that does nothing but the default processing.
LRESULT Default(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// Serves the calling thread's queue until `done` is true.
void PumpUntil(const std::function<bool()>& done) {
  // done is checked before each GetMessageW. GetMessageW blocks until a posted message arrives, so
  // whatever makes done true from a served send or another thread must also post, usually WM_NULL,
  // to wake the loop. The loop also stops on WM_QUIT (0) or an error (-1).
  MSG msg;
  while (!done()) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Spins until a send from another thread is queued for this thread, so the test acts on a send
// that is really pending.
void WaitForPendingSend() {
  while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) std::this_thread::yield();
}

// Dispatches every posted message, with no translation; PeekMessageW serves pending sends along
// the way.
void DrainQueue() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(SendMessage, FromWorkerBlocksUntilOwnerHandlesIt) {
  const DWORD ui = GetCurrentThreadId();
  std::atomic<bool> returned{false};
  std::atomic<bool> handledOnUi{false}, workerStillBlocked{false};
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 1) {
      handledOnUi = GetCurrentThreadId() == ui;
      // Records whether the worker's SendMessageW was still blocked when the handler ran.
      workerStillBlocked = !returned;
      EXPECT_TRUE(InSendMessage());
      // The worker passes 21, so a result of 42 shows the return value travelled back across
      // threads.
      return wp * 2;
    }
    return Default(h, m, wp, lp);
  });
  LRESULT result = 0;
  std::thread worker([&] {
    result = SendMessageW(w.hwnd, WM_USER + 1, 21, 0);
    returned = true;
    // This wakes the test thread's GetMessageW, which returns only for posted messages.
    PostMessageW(w.hwnd, WM_NULL, 0, 0);
  });
  PumpUntil([&] { return returned.load(); });
  worker.join();
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(handledOnUi);
  EXPECT_TRUE(workerStillBlocked);
  // Removes the WM_NULL wake-up if PumpUntil stopped before reading it.
  DrainQueue();
}

TEST(SendMessage, SameThreadRunsAtOnce) {
  int calls = 0;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) {
      ++calls;
      // A send on the same thread calls the procedure directly, so it does not count as an
      // inter-thread send.
      EXPECT_FALSE(InSendMessage());
      return 7;
    }
    return Default(h, m, wp, lp);
  });
  EXPECT_EQ(SendMessageW(w.hwnd, WM_USER, 0, 0), 7);
  EXPECT_EQ(calls, 1);
}

TEST(SendMessage, ServedInsideNestedLoop) {
  std::atomic<bool> served{false};
  bool nestedRan = false, servedInsideNested = false;
  std::thread worker;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) {  // a modal loop, like a dialog's
      nestedRan = true;
      // The worker is created inside the handler and joined after the outer PumpUntil returns.
      worker = std::thread([&] { SendMessageW(h, WM_USER + 1, 0, 0); });
      PumpUntil([&] { return served.load(); });
      // Copied right after the inner loop, so it shows whether the send was served inside that
      // nested loop.
      servedInsideNested = served;
      return 0;
    }
    if (m == WM_USER + 1) {
      served = true;
      PostMessageW(h, WM_NULL, 0, 0);  // GetMessageW returns only for posted messages
      return 1;
    }
    return Default(h, m, wp, lp);
  });
  // Posted rather than sent, so the nested loop runs inside a dispatch from the PumpUntil below.
  PostMessageW(w.hwnd, WM_USER, 0, 0);
  PumpUntil([&] { return nestedRan; });
  worker.join();
  EXPECT_TRUE(servedInsideNested);
}

TEST(SendMessage, ServedWhileOwnerWaitsOnItsOwnSend) {
  // T1 sends to T3; T3 does not answer until T2's send to T1 is answered.
  std::mutex m;
  std::condition_variable cv;
  bool t2Done = false;
  std::atomic<bool> t3Ready{false}, stop{false};
  HWND w3 = nullptr;
  std::thread t3([&] {
    TestWindow win([&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg == WM_USER) {
        std::unique_lock<std::mutex> lock(m);
        // Safety net only: without it a broken layer would hang the run.
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return t2Done; });
        // -1 appears only if the 20-second wait ran out.
        return t2Done ? 5 : -1;
      }
      return Default(h, msg, wp, lp);
    });
    // The test thread reads w3 only after t3Ready, once the window exists.
    w3 = win.hwnd;
    t3Ready = true;
    PumpUntil([&] { return stop.load(); });
  });
  while (!t3Ready) std::this_thread::yield();

  TestWindow w1([&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    return msg == WM_USER + 2 ? 9 : Default(h, msg, wp, lp);
  });
  LRESULT fromT1 = 0;
  std::thread t2([&] {
    fromT1 = SendMessageW(w1.hwnd, WM_USER + 2, 0, 0);
    std::lock_guard<std::mutex> lock(m);
    t2Done = true;
    cv.notify_all();
  });
  // T1 blocks here in its send to T3. It can only get 5 by serving T2's WM_USER+2 while it waits;
  // otherwise T2 never sets t2Done and T3 falls back to -1.
  EXPECT_EQ(SendMessageW(w3, WM_USER, 0, 0), 5);
  t2.join();
  EXPECT_EQ(fromT1, 9);
  stop = true;
  // stop is set first and then the WM_NULL wakes t3's PumpUntil to see it.
  PostMessageW(w3, WM_NULL, 0, 0);
  t3.join();
}

TEST(SendMessage, CrossedSendsBetweenTwoThreadsComplete) {
  std::atomic<HWND> other{nullptr};
  std::atomic<bool> stop{false};
  std::thread t([&] {
    TestWindow win([&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      // Returns 100 plus wParam, so a nested send with wParam 1 yields 101.
      return msg == WM_USER ? 100 + (LRESULT)wp : Default(h, msg, wp, lp);
    });
    other = win.hwnd;
    PumpUntil([&] { return stop.load(); });
  });
  while (!other) std::this_thread::yield();
  TestWindow mine([&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    // Sending back to the thread that is waiting for us.
    return msg == WM_USER + 1 ? SendMessageW(other, WM_USER, 1, 0) : Default(h, msg, wp, lp);
  });
  std::atomic<LRESULT> nested{0};
  std::thread sender([&] {
    nested = SendMessageW(mine.hwnd, WM_USER + 1, 0, 0);
    PostMessageW(mine.hwnd, WM_NULL, 0, 0);
  });
  PumpUntil([&] { return nested != 0; });
  sender.join();
  // The sender's WM_USER+1 runs mine's handler on this thread, which sends WM_USER with wParam 1
  // to t's window. The answer, 100+1, comes back as the sender's result.
  EXPECT_EQ(nested, 101);
  stop = true;
  PostMessageW(other, WM_NULL, 0, 0);
  t.join();
}

TEST(SendMessage, ToWindowDestroyedMeanwhileReturnsZero) {
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    return m == WM_USER ? 1 : Default(h, m, wp, lp);
  });
  LRESULT result = -1;
  std::thread worker([&] { result = SendMessageW(w.hwnd, WM_USER, 0, 0); });
  // The test waits until the send is queued, so DestroyWindow meets a pending send rather than a
  // handle that was never reached.
  WaitForPendingSend();
  ASSERT_TRUE(DestroyWindow(w.hwnd));
  worker.join();
  // The pending send to the destroyed window unblocks with 0.
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(IsWindow(w.hwnd));
  // Later sends to the dead handle return 0 without blocking.
  EXPECT_EQ(SendMessageW(w.hwnd, WM_USER, 0, 0), 0);
}

TEST(SendMessage, ToWindowWhoseThreadEndsReturnsZero) {
  std::atomic<HWND> target{nullptr};
  std::atomic<bool> sendPending{false};
  std::thread owner([&] {
    // Heap-allocated so the thread can clear hwnd and delete the object before it ends.
    TestWindow* w = new TestWindow([](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      return m == WM_USER ? 1 : Default(h, m, wp, lp);
    });
    target = w->hwnd;
    WaitForPendingSend();
    sendPending = true;
    // The thread ends with its window still there and a send waiting for it.
    w->hwnd = nullptr;
    delete w;
  });
  while (!target) std::this_thread::yield();
  // The send blocks until the owner thread ends, then returns 0.
  EXPECT_EQ(SendMessageW(target, WM_USER, 0, 0), 0);
  owner.join();
  EXPECT_TRUE(sendPending);
  EXPECT_FALSE(IsWindow(target));
  // The window went with its thread, so posting to it fails.
  EXPECT_FALSE(PostMessageW(target, WM_USER, 0, 0));
}

// A send already queued when its window (or the window's thread) goes was
// never handled: the sender must hear so, or it frees nothing it handed over.
TEST(SendMessageTimeout, QueuedSendToAWindowThatGoesReportsFailure) {
  // Each case runs once with the window destroyed by TestWindow's destructor and once left to the
  // thread's end.
  for (bool threadEnds : {false, true}) {
    SCOPED_TRACE(threadEnds ? "owner thread ends" : "window destroyed");
    std::atomic<HWND> target{nullptr};
    std::thread owner([&] {
      TestWindow w([](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return m == WM_USER ? 1 : Default(h, m, wp, lp);
      });
      target = w.hwnd;
      WaitForPendingSend();
      if (threadEnds) w.hwnd = nullptr;  // the window stays until its thread ends
    });
    while (!target) std::this_thread::yield();
    DWORD_PTR result = 77;
    SetLastError(0);
    // Failure, ERROR_INVALID_WINDOW_HANDLE and a result reset from 77 to 0 together tell the
    // sender the message was never handled.
    EXPECT_FALSE(SendMessageTimeoutW(target, WM_USER, 0, 0, SMTO_BLOCK, INFINITE, &result));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(result, 0u);
    owner.join();
  }
}

TEST(SendMessage, StateChangesFromAWorkerRunOnTheOwnerThread) {
  const DWORD ui = GetCurrentThreadId();
  std::vector<std::pair<UINT, DWORD>> seen;
  TestWindow w(
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_SHOWWINDOW || m == WM_SIZE || m == WM_ENABLE) seen.emplace_back(m, GetCurrentThreadId());
        return Default(h, m, wp, lp);
      },
      nullptr, WS_POPUP);
  seen.clear();  // creation's own WM_SIZE
  std::atomic<bool> finished{false};
  // The initial values are the opposite of the expected ones, so the checks below only pass if the
  // worker's calls really returned. Each call returns the previous state.
  BOOL wasVisible = TRUE, moved = FALSE, wasDisabled = TRUE;
  std::thread worker([&] {
    wasVisible = ShowWindow(w.hwnd, SW_SHOWNA);
    moved = SetWindowPos(w.hwnd, nullptr, 1, 2, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    wasDisabled = EnableWindow(w.hwnd, FALSE);
    finished = true;
    PostMessageW(w.hwnd, WM_NULL, 0, 0);
  });
  // The worker's calls are served on this thread, so it must pump or they cannot complete.
  PumpUntil([&] { return finished.load(); });
  worker.join();
  EXPECT_FALSE(wasVisible);
  EXPECT_TRUE(moved);
  EXPECT_FALSE(wasDisabled);
  EXPECT_TRUE(IsWindowVisible(w.hwnd));
  EXPECT_FALSE(IsWindowEnabled(w.hwnd));
  // One each of WM_SHOWWINDOW, WM_SIZE and WM_ENABLE, all handled on the owner thread.
  ASSERT_EQ(seen.size(), 3u);
  for (auto& [m, tid] : seen) EXPECT_EQ(tid, ui) << m;
  DrainQueue();
}

TEST(SendMessageTimeout, GivesUpOnABusyOwner) {
  TestWindow w(Default);
  DWORD_PTR result = 77;
  std::thread worker([&] {
    // Allows 20 ms while the test thread, blocked in join, never pumps.
    EXPECT_FALSE(SendMessageTimeoutW(w.hwnd, WM_USER, 0, 0, SMTO_NORMAL, 20, &result));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
  });
  worker.join();  // never pumped: the send had to time out
  EXPECT_EQ(result, 0u);
  // The timed-out send no longer sits in the queue.
  EXPECT_FALSE(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE);
}

TEST(PostMessage, KeepsOrderPerSender) {
  std::vector<std::pair<WPARAM, LPARAM>> got;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_APP) got.emplace_back(wp, lp);
    return Default(h, m, wp, lp);
  });
  constexpr int kCount = 200;
  std::thread worker([&] {
    // The worker's messages carry wParam 1 and the test thread's carry 0. lParam counts 0..199 for
    // each sender.
    for (int i = 0; i < kCount; ++i) PostMessageW(w.hwnd, WM_APP, 1, i);
  });
  for (int i = 0; i < kCount; ++i) PostMessageW(w.hwnd, WM_APP, 0, i);
  worker.join();
  DrainQueue();
  ASSERT_EQ(got.size(), 2u * kCount);
  LPARAM next[2] = {0, 0};
  // The two senders may interleave freely, but each sender's lParams must arrive in order;
  // next[who] tracks the expected value per sender.
  for (auto& [who, i] : got) EXPECT_EQ(i, next[who]++);
}

// A copy-data record lives only as long as its send: it is never queued.
TEST(PostMessage, CopyDataIsOnlyEverSent) {
  int copies = 0;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COPYDATA) ++copies;
    return Default(h, m, wp, lp);
  });
  // A zero-sized record with no data.
  COPYDATASTRUCT cds{0, 0, nullptr};
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(w.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  // Posting is refused with ERROR_MESSAGE_SYNC_ONLY, and nothing is queued.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  EXPECT_FALSE(PostThreadMessageW(GetCurrentThreadId(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  DrainQueue();
  EXPECT_EQ(copies, 0);
  // A send delivers the record at once.
  SendMessageW(w.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  EXPECT_EQ(copies, 1);
}

TEST(PostMessage, ThreadMessagesAndQuit) {
  std::atomic<DWORD> tid{0};
  std::vector<UINT> seen;
  int quitCode = -1;
  std::thread t([&] {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    tid = GetCurrentThreadId();
    BOOL r;
    while ((r = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
      seen.push_back(msg.message);
      // The quit is posted from inside the loop on the third message.
      if (msg.message == WM_APP + 3) PostQuitMessage(4);
    }
    // GetMessageW returns 0 for WM_QUIT, with PostQuitMessage's code in wParam; an error (-1)
    // would leave quitCode at -1.
    if (r == 0) quitCode = (int)msg.wParam;
  });
  while (!tid) std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessageW(tid, WM_APP + 1, 0, 0));
  EXPECT_TRUE(PostThreadMessageW(tid, WM_APP + 2, 0, 0));
  EXPECT_TRUE(PostThreadMessageW(tid, WM_APP + 3, 0, 0));
  t.join();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3}));
  EXPECT_EQ(quitCode, 4);
  // The thread has ended and its queue is gone, so posting fails.
  EXPECT_FALSE(PostThreadMessageW(tid, WM_APP, 0, 0));
}

TEST(PostMessage, QuitComesAfterPostedMessages) {
  TestWindow w(Default);
  PostMessageW(w.hwnd, WM_APP, 0, 0);
  // The quit is posted between the two messages, yet it is delivered after both.
  PostQuitMessage(3);
  PostMessageW(w.hwnd, WM_APP + 1, 0, 0);
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, (UINT)WM_APP);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, (UINT)WM_APP + 1);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, (UINT)WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  // The quit is reported only once.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(PostMessage, PeekFiltersAndNoRemove) {
  TestWindow a(Default), b(Default);
  PostMessageW(a.hwnd, WM_APP, 1, 0);
  PostMessageW(b.hwnd, WM_APP + 5, 2, 0);
  MSG msg;
  // Filtering by window finds b's message; PM_NOREMOVE leaves it in place.
  ASSERT_TRUE(PeekMessageW(&msg, b.hwnd, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  // A message range filter matches across all windows.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP + 5, WM_APP + 5, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, b.hwnd);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a.hwnd);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // An invalid window filter makes GetMessageW return -1 instead of blocking.
  EXPECT_EQ(GetMessageW(&msg, (HWND)(LONG_PTR)0x1234, 0, 0), -1);
  EXPECT_FALSE(PostMessageW((HWND)(LONG_PTR)0x1234, WM_APP, 0, 0));
}

// Each callback's window and id, in call order.
std::vector<std::pair<HWND, UINT_PTR>> g_timerCalls;
void CALLBACK RecordTimer(HWND h, UINT, UINT_PTR id, DWORD) { g_timerCalls.emplace_back(h, id); }

TEST(Timers, WindowTimerFiresCoalescedAndStops) {
  int fired = 0;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_TIMER && wp == 7) ++fired;
    return Default(h, m, wp, lp);
  });
  // A window timer's return value is the id that was passed in.
  ASSERT_EQ(SetTimer(w.hwnd, 7, 100, nullptr), 7u);
  // 350 ms covers three full 100 ms periods.
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  // Several periods have passed, yet one WM_TIMER is waiting.
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_TIMER);
  DispatchMessageW(&msg);
  // Only one WM_TIMER was waiting despite several due periods.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  PumpUntil([&] { return fired >= 3; });
  EXPECT_TRUE(KillTimer(w.hwnd, 7));
  EXPECT_FALSE(KillTimer(w.hwnd, 7));
  // After KillTimer no timer is pending.
  EXPECT_FALSE(HIWORD(GetQueueStatus(QS_TIMER)));
}

TEST(Timers, ThreadTimerCallsItsProcedure) {
  g_timerCalls.clear();
  // With no window, the system picks a nonzero id.
  UINT_PTR id = SetTimer(nullptr, 0, 10, RecordTimer);
  ASSERT_NE(id, 0u);
  PumpUntil([&] { return !g_timerCalls.empty(); });
  // The callback receives a null window and the chosen id.
  EXPECT_EQ(g_timerCalls[0], std::make_pair(HWND(nullptr), id));
  EXPECT_TRUE(KillTimer(nullptr, id));
  // A forged WM_TIMER never calls an arbitrary address.
  MSG forged{nullptr, WM_TIMER, 999, (LPARAM)&RecordTimer, 0, {0, 0}, 0};
  g_timerCalls.clear();
  DispatchMessageW(&forged);
  // The forged lParam points at RecordTimer, but id 999 belongs to no timer, so nothing is called.
  EXPECT_TRUE(g_timerCalls.empty());
}

TEST(Timers, DestroyedWindowLosesItsTimers) {
  auto* w = new TestWindow(Default);
  SetTimer(w->hwnd, 1, 10, nullptr);
  delete w;
  // Three 10 ms periods pass, yet no WM_TIMER is queued for the destroyed window.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST(Windows, CreationAndDestructionOrder) {
  std::vector<std::pair<HWND, UINT>> log;
  auto record = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // Only these four messages are logged.
    if (m == WM_NCCREATE || m == WM_CREATE || m == WM_DESTROY || m == WM_NCDESTROY) log.emplace_back(h, m);
    return Default(h, m, wp, lp);
  };
  TestWindow parent(record, nullptr, WS_OVERLAPPED);
  TestWindow child(record, parent.hwnd, WS_CHILD);
  TestWindow owned(record, parent.hwnd, WS_POPUP);
  EXPECT_EQ(GetParent(child.hwnd), parent.hwnd);
  EXPECT_EQ(GetWindow(owned.hwnd, GW_OWNER), parent.hwnd);
  // For an owned WS_POPUP, GetParent reports the owner.
  EXPECT_EQ(GetParent(owned.hwnd), parent.hwnd);
  // WM_NCCREATE and WM_CREATE for each of the three windows.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], std::make_pair(parent.hwnd, (UINT)WM_NCCREATE));
  EXPECT_EQ(log[1], std::make_pair(parent.hwnd, (UINT)WM_CREATE));
  log.clear();
  ASSERT_TRUE(DestroyWindow(parent.hwnd));
  // The owned window is destroyed completely first. The parent gets WM_DESTROY before its child,
  // and the child's WM_NCDESTROY comes before the parent's.
  std::vector<std::pair<HWND, UINT>> expected{
      {owned.hwnd, WM_DESTROY}, {owned.hwnd, WM_NCDESTROY}, {parent.hwnd, WM_DESTROY},
      {child.hwnd, WM_DESTROY}, {child.hwnd, WM_NCDESTROY}, {parent.hwnd, WM_NCDESTROY}};
  EXPECT_EQ(log, expected);
  // The TestWindow destructors that run later find IsWindow false and do nothing.
  EXPECT_FALSE(IsWindow(parent.hwnd));
  EXPECT_FALSE(IsWindow(child.hwnd));
  EXPECT_FALSE(IsWindow(owned.hwnd));
}

TEST(Windows, CreateFailsWhenTheProcedureRefuses) {
  for (UINT refuse : {(UINT)WM_NCCREATE, (UINT)WM_CREATE}) {
    bool ncdestroyed = false;
    TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      // WM_CREATE refuses by returning -1, WM_NCCREATE by returning FALSE.
      if (m == refuse) return m == WM_CREATE ? -1 : FALSE;
      if (m == WM_NCDESTROY) ncdestroyed = true;
      return Default(h, m, wp, lp);
    });
    EXPECT_EQ(w.hwnd, nullptr) << refuse;
    // A failed creation still delivers WM_NCDESTROY in both cases.
    EXPECT_TRUE(ncdestroyed) << refuse;
  }
}

TEST(Windows, ClassesLongsAndDefaultClose) {
  TestWindow::Register();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"lumivextestwindow";  // names compare without case
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
  TestWindow w(Default);
  // The class still has a live window, so it cannot be unregistered.
  EXPECT_FALSE(UnregisterClassW(L"LumivexTestWindow", nullptr));
  // GWLP_USERDATA holds the TestWindow address stored at WM_NCCREATE.
  EXPECT_EQ(GetWindowLongPtrW(w.hwnd, GWLP_USERDATA), (LONG_PTR)&w);
  WNDPROC old = (WNDPROC)SetWindowLongPtrW(w.hwnd, GWLP_WNDPROC, (LONG_PTR)DefWindowProcW);
  EXPECT_EQ(old, TestWindow::Proc);
  // The old procedure can still be called directly; with Default as its handler, WM_NULL gives 0.
  EXPECT_EQ(CallWindowProcW(old, w.hwnd, WM_NULL, 0, 0), 0);
  EXPECT_EQ(GetWindowThreadProcessId(w.hwnd, nullptr), GetCurrentThreadId());
  // With DefWindowProcW as the procedure, WM_CLOSE destroys the window.
  SendMessageW(w.hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w.hwnd));
}

TEST(Windows, OnlyTheOwnerThreadDestroys) {
  TestWindow w(Default);
  BOOL fromOther = TRUE;
  // A DestroyWindow call from a thread that does not own the window fails; w's destructor removes
  // it later on the owner thread.
  std::thread([&] { fromOther = DestroyWindow(w.hwnd); }).join();
  EXPECT_FALSE(fromOther);
  EXPECT_TRUE(IsWindow(w.hwnd));
}

// ---- Waiting for input and the modal loop ------------------------------------

TEST(MsgWait, ReturnsForEachKindOfInputWithoutServingSends) {
  std::atomic<bool> served{false};
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 1) served = true;
    return Default(h, m, wp, lp);
  });
  DrainQueue();
  // With the queue empty and a zero timeout, the wait times out.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT));

  // A send is there: the wait returns and leaves it to the caller's look.
  std::thread sender([&] { SendMessageW(w.hwnd, WM_USER + 1, 0, 0); });
  WaitForPendingSend();
  // The pending send wakes the wait but is not served by it.
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT));
  EXPECT_FALSE(served);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // serves it, nothing posted
  EXPECT_TRUE(served);
  sender.join();

  // A message posted by another thread while this one waits.
  std::thread poster([&] { PostMessageW(w.hwnd, WM_USER + 2, 0, 0); });
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT));
  poster.join();
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 2), msg.message);

  // A quit, and a timer once it is due.
  PostQuitMessage(4);
  // A pending quit also counts as input for the wait.
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  SetTimer(w.hwnd, 5, 10, nullptr);
  // Waiting only for QS_TIMER returns once the 10 ms timer is due.
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_TIMER));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), msg.message);
  KillTimer(w.hwnd, 5);

  // There are no waitable objects to wait for.
  HANDLE handle = nullptr;
  // A null handle in the list makes the wait fail instead of timing out.
  EXPECT_EQ(static_cast<DWORD>(WAIT_FAILED), MsgWaitForMultipleObjects(1, &handle, FALSE, 0, QS_ALLINPUT));
}

// A modal loop whose end comes in a served send while a loop nested in that
// send takes the wake-up meant for it (a batch's end reaching a progress
// dialog's loop, whose handler opens a result dialog). A watchdog wakes a
// loop that keeps waiting, so that a failure cannot hang the run.
TEST(ModalLoop, EndsWhenAServedSendEndedItWhateverANestedLoopTook) {
  bool outerDone = false, innerDone = false;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 1) {  // sent by the worker
      outerDone = true;
      PostMessageW(h, WM_NULL, 0, 0);  // the wake-up, taken by the nested loop below
      PostMessageW(h, WM_USER + 2, 0, 0);
      // The nested loop runs inside the served send and takes both the WM_NULL and the WM_USER+2.
      Win32RunModalLoop([&] { return innerDone; });
      return 1;
    }
    if (m == WM_USER + 2) innerDone = true;
    return Default(h, m, wp, lp);
  });
  std::mutex lock;
  std::condition_variable ended;
  bool loopEnded = false, watchdogWoke = false;
  // If the loop has not ended within 20 seconds, the watchdog posts WM_USER+3 to wake it and
  // records that it had to.
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> hold(lock);
    if (!ended.wait_for(hold, std::chrono::seconds(20), [&] { return loopEnded; })) {
      watchdogWoke = true;
      PostMessageW(w.hwnd, WM_USER + 3, 0, 0);
    }
  });
  std::thread worker([&] { SendMessageW(w.hwnd, WM_USER + 1, 0, 0); });
  // The outer loop must notice outerDone, which is set inside a served send, even though the
  // nested loop consumed the WM_NULL meant to wake it.
  Win32RunModalLoop([&] { return outerDone; });
  {
    std::lock_guard<std::mutex> hold(lock);
    loopEnded = true;
  }
  ended.notify_all();
  watchdog.join();
  worker.join();
  EXPECT_TRUE(innerDone);
  EXPECT_FALSE(watchdogWoke) << "the loop kept waiting after its end";
  DrainQueue();
}

TEST(ModalLoop, AQuitEndsItAndIsPostedAgain) {
  int handled = 0;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) ++handled;
    return Default(h, m, wp, lp);
  });
  PostMessageW(w.hwnd, WM_USER, 0, 0);
  PostQuitMessage(6);
  // The predicate is never true, so only the quit ends the loop.
  Win32RunModalLoop([] { return false; });
  EXPECT_EQ(1, handled);  // posted messages come before the quit
  MSG msg;
  // The loop posts the quit it consumed again, with the same code 6, so an outer message loop
  // still sees it.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(6u, msg.wParam);
}

}  // namespace
