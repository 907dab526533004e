// Per-thread message queues: posting, cross-thread sends, retrieval, timers.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "win32/threads.h"
#include "window_internal.h"

namespace win32_internal {

// Guards every queue's posted, sends, timers, quit and dead fields along with the window table.
// Window procedures and driver calls made here run with it released.
std::mutex g_lock;

namespace {

// Never destroyed: a detached worker that ends while the process exits may
// still post or send, after the static destructors have run.
std::unordered_map<DWORD, std::weak_ptr<Queue>>& QueuesByThread() {
  // Holds weak pointers, so the registry never keeps a queue alive; PostThreadMessageW locks the
  // pointer to learn whether the thread's queue still exists.
  static auto* queues = new std::unordered_map<DWORD, std::weak_ptr<Queue>>;
  return *queues;
}

void ThreadExiting(const std::shared_ptr<Queue>& q);

// Ends the thread's windows and pending sends when the thread goes away.
struct QueueHolder {
  // Set lazily by CurrentQueue. Other threads may still hold shared pointers to the queue after
  // this thread exits.
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (queue) ThreadExiting(queue);
  }
};
thread_local QueueHolder t_queue;

// How many sent messages this thread is handling (nested sends count each).
thread_local int t_inSend = 0;
thread_local POINT t_messagePos{0, 0};  // GetMessagePos

// Incremented under g_lock before each use, so the first new thread timer gets the id one above
// this value, and ids are shared across all threads.
UINT_PTR g_nextThreadTimer = 0x7FFF;

// Marks a send finished and collects its sender for waking. The waking is left to the caller so
// that it happens after g_lock is released. A sender cleared on timeout is not collected.
void CompleteLocked(const std::shared_ptr<SentMessage>& s, LRESULT result, bool delivered,
                    std::vector<std::shared_ptr<Queue>>& wake) {
  s->result = result;
  s->done = true;
  s->delivered = delivered;
  if (s->sender) wake.push_back(s->sender);
}

void WakeAll(const std::vector<std::shared_ptr<Queue>>& wake) {
  for (auto& q : wake) q->Wake();
}

// Runs from the thread_local destructor. It marks the queue dead so later posts fail, unregisters
// it, removes the thread's windows and fails every pending send so blocked senders return. It also
// frees the drop handles held by unread WM_DROPFILES, then destroys the native windows outside the
// lock.
void ThreadExiting(const std::shared_ptr<Queue>& q) {
  std::vector<std::shared_ptr<Queue>> wake;
  std::vector<HWND> natives;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    q->dead = true;
    QueuesByThread().erase(q->tid);
    RemoveThreadWindowsLocked(q, natives);
    for (auto& s : q->sends) CompleteLocked(s, 0, false, wake);
    q->sends.clear();
    for (auto& m : q->posted)
      if (m.message == WM_DROPFILES) FreeDropLocked((HDROP)m.wParam);
    q->posted.clear();
    q->timers.clear();
  }
  WakeAll(wake);
  if (IWin32Driver* d = Driver())
    for (HWND h : natives) d->DestroyWindow(h);
}

// A null filter matches everything, and -1 matches only messages without a window. Any other
// handle matches itself and its descendants. Called under g_lock.
bool MatchWindow(HWND filter, HWND hwnd) {
  if (!filter) return true;
  if (filter == (HWND)(LONG_PTR)-1) return hwnd == nullptr;
  return hwnd == filter || IsDescendantLocked(filter, hwnd);
}

// Both bounds zero means no filter; otherwise the range is inclusive, so 0x100..0x108 accepts both
// ends.
bool MatchRange(UINT min, UINT max, UINT msg) {
  if (min == 0 && max == 0) return true;
  return msg >= min && msg <= max;
}

// Serves every send waiting for this thread. Returns whether any was served.
bool ServeSends(const std::shared_ptr<Queue>& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> s;
    bool alive;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      if (q->sends.empty()) return any;
      s = q->sends.front();
      // The send is popped before its procedure runs, so a nested ServeSends inside that procedure
      // handles later sends, not this one.
      q->sends.pop_front();
      Window* w = FindLocked(s->hwnd);
      // A send whose window was destroyed, or now belongs to another queue, completes with result
      // 0 and delivered false.
      alive = w && w->queue == q;
    }
    any = true;
    LRESULT r = 0;
    // A call-style send from RunOnOwnerThread runs the function instead of a window procedure and
    // is not counted by InSendMessage.
    if (alive && s->call) {
      r = s->call();
    } else if (alive) {
      ++t_inSend;
      r = CallProc(s->hwnd, s->msg, s->wParam, s->lParam);
      --t_inSend;
    }
    std::vector<std::shared_ptr<Queue>> wake;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      CompleteLocked(s, r, alive, wake);
    }
    WakeAll(wake);
  }
}

// Adds one millisecond to the truncated count so a poll never wakes just before the deadline; for
// example, 2.4 ms left gives 3. Past deadlines give 0, and very distant ones clamp to INT_MAX.
int MsUntil(Clock::time_point t) {
  auto now = Clock::now();
  if (t <= now) return 0;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count() + 1;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// A timeout of -1 waits without limit, as poll defines. The result is ignored because every caller
// re-checks the queue state afterwards.
void PollFd(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, timeoutMs);
}

// Waits until the queue's fd is readable or the timeout passes. The driver's
// thread waits through the driver so that native events are served meanwhile;
// returns whether it did.
bool WaitQueue(const std::shared_ptr<Queue>& q, int timeoutMs, bool throughDriver) {
  // Waits through the driver only when the current thread is the one recorded in g_driverThread.
  IWin32Driver* d = throughDriver ? Driver() : nullptr;
  if (d && q->tid == g_driverThread.load()) {
    d->Wait(q->fd, timeoutMs);
    return true;
  }
  PollFd(q->fd, timeoutMs);
  return false;
}

// Whether input of the wake mask waits in the queue (sends are not served);
// otherwise *timeoutMs becomes the time until the next timer or hover is due.
bool InputWaiting(const std::shared_ptr<Queue>& q, DWORD mask, int* timeoutMs) {
  std::lock_guard<std::mutex> lock(g_lock);
  *timeoutMs = -1;
  // Due hovers are posted before the checks below, so they count as posted input.
  PostDueHoverLocked(q, timeoutMs);
  if ((mask & QS_SENDMESSAGE) && !q->sends.empty()) return true;
  // A pending quit counts as posted input even when the posted list is empty.
  if ((mask & (QS_POSTMESSAGE | QS_INPUT)) && (!q->posted.empty() || q->quit)) return true;
  if ((mask & QS_PAINT) && FindPaintLocked(q, nullptr)) return true;
  if (mask & QS_TIMER) {
    for (auto& t : q->timers) {
      const int until = MsUntil(t.due);
      if (until == 0) return true;
      *timeoutMs = *timeoutMs < 0 ? until : std::min(*timeoutMs, until);
    }
  }
  return false;
}

// The heart of GetMessageW/PeekMessageW. Order as on Windows: sent messages,
// posted messages, WM_QUIT, WM_PAINT, WM_TIMER.
bool Retrieve(LPMSG out, HWND filter, UINT min, UINT max, UINT flags, bool wait) {
  auto q = CurrentQueue();
  const bool remove = flags & PM_REMOVE;
  for (;;) {
    // Clears the eventfd counter before looking, so a wake that arrives after the checks below
    // still ends the later wait.
    q->Drain();
    // Sends are served first, whatever filter the caller gave.
    ServeSends(q);
    int timeout = -1;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      PostDueHoverLocked(q, &timeout);
      // Takes the first posted message that passes both filters; skipped messages stay queued in
      // order.
      for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (MatchWindow(filter, it->hwnd) && MatchRange(min, max, it->message)) {
          *out = *it;
          if (remove) q->posted.erase(it);
          found = true;
          break;
        }
      }
    }
    if (found) {
      // GetMessagePos reports this point for peeked and removed posted messages alike. WM_QUIT,
      // WM_PAINT and WM_TIMER leave it unchanged.
      t_messagePos = out->pt;
      // Mouse input is hit-tested (outside the lock: it calls the window) by the
      // retrieval that removes it; a peek sees it as it came.
      if (out->lPrivate & kUntestedMouseInput) {
        if (remove) HitTestMouseInput(out);
        else out->lPrivate &= ~kUntestedMouseInput;
      }
      return true;
    }
    {
      std::lock_guard<std::mutex> lock(g_lock);
      if (q->quit && MatchRange(min, max, WM_QUIT)) {
        *out = MSG{nullptr, WM_QUIT, (WPARAM)q->quitCode, 0, TickNow(), {0, 0}, 0};
        if (remove) q->quit = false;
        return true;
      }
      if (MatchRange(min, max, WM_PAINT)) {
        // WM_PAINT is returned without removing anything, even with PM_REMOVE; FindPaintLocked
        // decides whether it appears again.
        if (HWND h = FindPaintLocked(q, filter)) {
          *out = MSG{h, WM_PAINT, 0, 0, TickNow(), {0, 0}, 0};
          return true;
        }
      }
      if (MatchRange(min, max, WM_TIMER)) {
        Timer* best = nullptr;
        // Picks the timer that passes the window filter and is due earliest.
        for (auto& t : q->timers)
          if (MatchWindow(filter, t.hwnd) && (!best || t.due < best->due)) best = &t;
        if (best) {
          if (best->due <= Clock::now()) {
            *out = MSG{best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, TickNow(), {0, 0}, 0};
            // Coalesced: a late timer fires once, then counts from now.
            if (remove) best->due = Clock::now() + std::chrono::milliseconds(best->interval);
            return true;
          }
          const int untilTimer = MsUntil(best->due);
          timeout = timeout < 0 ? untilTimer : std::min(timeout, untilTimer);
        }
      }
    }
    // A peek gives up here. A get sleeps until it is woken or until the nearest timer or hover is
    // due, then rescans.
    if (!wait) return false;
    WaitQueue(q, timeout, true);
  }
}

// Sends across threads; false when the window went away, its thread ended or time ran out.
bool SendCrossThread(const std::shared_ptr<Queue>& me, const std::shared_ptr<Queue>& target,
                     const std::shared_ptr<SentMessage>& s, int timeoutMs, LRESULT* result) {
  HWND hwnd = s->hwnd;
  // CompleteLocked wakes this queue when the target finishes the send.
  s->sender = me;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // The check and the push happen under one lock, so a target that exits afterwards finds this
    // send in ThreadExiting and fails it.
    if (target->dead || !FindLocked(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    target->sends.push_back(s);
  }
  target->Wake();
  // A negative timeout means no deadline, and this value is then unused.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    me->Drain();
    // While we wait, others may send to us (perhaps the very thread we wait for).
    ServeSends(me);
    {
      std::lock_guard<std::mutex> lock(g_lock);
      if (s->done) {
        *result = s->result;
        if (!s->delivered) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return s->delivered;
      }
      if (timeoutMs >= 0 && Clock::now() >= deadline) {
        auto& list = target->sends;
        // Once the send is removed, the target cannot pick it up. If the target already popped it,
        // the send still runs there, but the result is dropped, and the cleared sender stops the
        // target from waking this thread.
        list.erase(std::remove(list.begin(), list.end(), s), list.end());
        s->sender.reset();
        SetLastError(ERROR_TIMEOUT);
        return false;
      }
    }
    // A sending thread serves only sends, never posts or native events.
    WaitQueue(me, timeoutMs < 0 ? -1 : MsUntil(deadline), false);
  }
}

// Fails only for an invalid window or a failed cross-thread send. Sends on the same thread call
// the procedure directly and ignore the timeout.
bool SendInternal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs, LRESULT* result) {
  *result = 0;
  auto me = CurrentQueue();
  std::shared_ptr<Queue> target;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindValidLocked(hwnd);
    if (!w) return false;
    target = w->queue;
  }
  if (target == me) {
    *result = CallProc(hwnd, msg, wParam, lParam);
    return true;
  }
  auto s = std::make_shared<SentMessage>();
  s->hwnd = hwnd;
  s->msg = msg;
  s->wParam = wParam;
  s->lParam = lParam;
  return SendCrossThread(me, target, s, timeoutMs, result);
}

std::shared_ptr<Queue> OwnerQueue(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  return w ? w->queue : nullptr;
}

}  // namespace

// EFD_NONBLOCK lets Drain return at once when nothing was written. The counter serves only as a
// wake flag, never as a count of messages.
Queue::Queue() { fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

Queue::~Queue() {
  if (fd >= 0) close(fd);
}

// Adds one to the counter, which makes the fd readable to poll. A failed write is ignored, since
// the counter is then already nonzero.
void Queue::Wake() {
  uint64_t one = 1;
  ssize_t n = write(fd, &one, sizeof one);
  (void)n;
}

// Reads and zeroes the counter. On an empty counter the read fails with EAGAIN, which is ignored.
void Queue::Drain() {
  uint64_t value;
  ssize_t n = read(fd, &value, sizeof value);
  (void)n;
}

// Creates and registers the queue on the thread's first call, so PostThreadMessageW can reach a
// thread only after it has used something that needs a queue.
std::shared_ptr<Queue> CurrentQueue() {
  if (!t_queue.queue) {
    auto q = std::make_shared<Queue>();
    q->tid = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(g_lock);
    QueuesByThread()[q->tid] = q;
    t_queue.queue = q;
  }
  return t_queue.queue;
}

DWORD TickNow() { return GetTickCount(); }

// Must hold g_lock. Fails only for a dead queue, and the caller wakes the queue after unlocking.
bool PostLocked(const std::shared_ptr<Queue>& q, const MSG& msg) {
  if (q->dead) return false;
  // Mouse moves coalesce with an unretrieved move to the same window.
  if (msg.message == WM_MOUSEMOVE && !q->posted.empty() && q->posted.back().message == WM_MOUSEMOVE &&
      q->posted.back().hwnd == msg.hwnd) {
    // Keeps only the newest position; for example, three moves in a row to one window leave a
    // single message.
    q->posted.back() = msg;
    return true;
  }
  q->posted.push_back(msg);
  return true;
}

// Returns false when hwnd belongs to the calling thread, so the caller runs fn itself. Otherwise
// it returns true whether or not fn ran; a vanished window leaves *result 0 and
// ERROR_INVALID_WINDOW_HANDLE.
bool RunOnOwnerThread(HWND hwnd, const std::function<LRESULT()>& fn, LRESULT* result) {
  *result = 0;
  auto me = CurrentQueue();
  auto target = OwnerQueue(hwnd);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return true;
  }
  if (target == me) return false;
  auto s = std::make_shared<SentMessage>();
  s->hwnd = hwnd;
  s->msg = WM_NULL;
  s->wParam = 0;
  s->lParam = 0;
  s->call = fn;
  // Waits with no timeout.
  SendCrossThread(me, target, s, -1, result);
  return true;
}

bool PostWithPrivate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD priv) {
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (hwnd) {
      Window* w = FindValidLocked(hwnd);
      if (!w) return false;
      q = w->queue;
    } else {
      // A null hwnd posts a thread message to the caller's own queue and fails if that queue was
      // never created; PostMessageW creates it first.
      q = t_queue.queue;
      if (!q) return false;
    }
    POINT pt{0, 0};
    // Each posted message records the cursor position at the time it was posted.
    GetCursorPosLocked(&pt);
    if (!PostLocked(q, MSG{hwnd, msg, wParam, lParam, TickNow(), pt, priv})) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
  }
  q->Wake();
  return true;
}

}  // namespace win32_internal

using namespace win32_internal;

// Id of the thread that runs the driver. WaitQueue compares it against the caller's thread.
std::atomic<DWORD> win32_internal::g_driverThread{0};

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  SendInternal(hwnd, msg, wParam, lParam, -1, &r);
  return r;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
  LRESULT r = 0;
  // INFINITE waits as long as a plain send does.
  int timeout = timeoutMs == INFINITE ? -1 : timeoutMs > (UINT)INT_MAX ? INT_MAX : (int)timeoutMs;
  bool ok = SendInternal(hwnd, msg, wParam, lParam, timeout, &r);
  // The result reads 0 whenever the send failed.
  if (result) *result = ok ? (DWORD_PTR)r : 0;
  return ok ? TRUE : FALSE;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A copy-data record lives only while its synchronous send lasts.
  if (msg == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  // Creates the caller's queue so that a thread message to itself has somewhere to go.
  if (!hwnd) CurrentQueue();
  return PostWithPrivate(hwnd, msg, wParam, lParam, 0) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = QueuesByThread().find(threadId);
    // A thread that has ended leaves an expired pointer or no entry, and both fail with
    // ERROR_INVALID_THREAD_ID.
    if (it != QueuesByThread().end()) q = it->second.lock();
    if (!q || !PostLocked(q, MSG{nullptr, msg, wParam, lParam, TickNow(), {0, 0}, 0})) {
      SetLastError(ERROR_INVALID_THREAD_ID);
      return FALSE;
    }
  }
  q->Wake();
  return TRUE;
}

// Sets a flag rather than posting, so WM_QUIT comes only after every posted message. A repeated
// call overwrites the exit code.
void PostQuitMessage(int exitCode) {
  auto q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(g_lock);
    q->quit = true;
    q->quitCode = exitCode;
  }
  q->Wake();
}

BOOL InSendMessage() { return t_inSend > 0; }

// Truncates each coordinate to 16 bits with x in the low word; for example, (-1, 2) packs as
// 0x0002FFFF.
DWORD GetMessagePos() { return (DWORD)MAKELONG((WORD)t_messagePos.x, (WORD)t_messagePos.y); }

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The value -1 is accepted as the filter for thread messages.
  if (hwnd && hwnd != (HWND)(LONG_PTR)-1 && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  Retrieve(msg, hwnd, filterMin, filterMax, PM_REMOVE, true);
  // Returns 0 for WM_QUIT and 1 for any other message.
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  return Retrieve(msg, hwnd, filterMin, filterMax, removeFlags, false) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD wakeMask) {
  (void)handles;
  (void)waitAll;
  if (count != 0) {  // this layer has no waitable objects
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  auto q = CurrentQueue();
  const bool forever = timeoutMs == INFINITE;
  const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
  for (;;) {
    q->Drain();
    int wait = -1;
    // Since count must be 0, the input case returns WAIT_OBJECT_0.
    if (InputWaiting(q, wakeMask, &wait)) return WAIT_OBJECT_0 + count;
    if (!forever) {
      const int left = MsUntil(deadline);
      if (left == 0) return WAIT_TIMEOUT;
      wait = wait < 0 ? left : std::min(wait, left);
    }
    // Native events served in the driver's wait may have changed what the
    // caller waits for: it looks again.
    if (WaitQueue(q, wait, true) && (forever || MsUntil(deadline) > 0)) return WAIT_OBJECT_0 + count;
  }
}

// Reports the same bits in both the high and the low word. A timer counts only once it is due.
DWORD GetQueueStatus(UINT flags) {
  auto q = CurrentQueue();
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!q->sends.empty()) status |= QS_SENDMESSAGE;
    if (!q->posted.empty() || q->quit) status |= QS_POSTMESSAGE;
    if (FindPaintLocked(q, nullptr)) status |= QS_PAINT;
    auto now = Clock::now();
    for (auto& t : q->timers)
      if (t.due <= now) status |= QS_TIMER;
  }
  status &= flags;
  return (status << 16) | status;
}

BOOL TranslateMessage(const MSG* msg) {
  // The character code comes from the key message's lPrivate, so a key without one is not
  // translated.
  if (!msg || !msg->lPrivate) return FALSE;
  UINT charMsg;
  if (msg->message == WM_KEYDOWN)
    charMsg = WM_CHAR;
  else if (msg->message == WM_SYSKEYDOWN)
    charMsg = WM_SYSCHAR;
  else
    return FALSE;
  // The character is the next message, ahead of input queued after the key.
  auto q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(g_lock);
    q->posted.push_front(MSG{msg->hwnd, charMsg, msg->lPrivate, msg->lParam, TickNow(), msg->pt, 0});
  }
  q->Wake();
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // Timer messages carrying a procedure end here and never reach a window procedure, even when no
  // matching timer remains.
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure that was really given to SetTimer is called.
    TIMERPROC proc = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      if (auto q = t_queue.queue)
        for (auto& t : q->timers)
          if (t.hwnd == msg->hwnd && t.id == msg->wParam && (LPARAM)t.proc == msg->lParam) proc = t.proc;
    }
    if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, TickNow());
    return 0;
  }
  // Thread messages and messages for windows of other threads are dropped with result 0.
  if (!msg->hwnd || !IsOwnThread(msg->hwnd)) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  // Out-of-range intervals clamp, so 0 ms becomes USER_TIMER_MINIMUM.
  elapseMs = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  auto me = CurrentQueue();
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (hwnd) {
      Window* w = FindLocked(hwnd);
      if (!w || w->queue != me) {
        SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
    } else {
      // A thread timer with an id of an existing thread timer replaces it.
      bool exists = false;
      for (auto& t : me->timers) exists |= (!t.hwnd && t.id == id);
      // A new thread timer gets a fresh id and skips 0 on wraparound, because 0 is the failure
      // return.
      if (!exists) {
        do {
          id = ++g_nextThreadTimer;
        } while (id == 0);
      }
    }
    auto due = Clock::now() + std::chrono::milliseconds(elapseMs);
    // An existing timer with the same window and id is reset in place with the new interval,
    // procedure and due time.
    for (auto& t : me->timers) {
      if (t.hwnd == hwnd && t.id == id) {
        t.interval = elapseMs;
        t.proc = proc;
        t.due = due;
        q = me;
        break;
      }
    }
    if (!q) me->timers.push_back(Timer{hwnd, id, elapseMs, proc, due});
  }
  // Wakes the queue so the thread's next wait returns and recomputes its timeout.
  me->Wake();
  // A window timer with id 0 reports 1, so success is never read as failure.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto me = CurrentQueue();
  std::lock_guard<std::mutex> lock(g_lock);
  auto& list = me->timers;
  // Searches only the calling thread's timers.
  auto it = std::find_if(list.begin(), list.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == list.end()) return FALSE;
  list.erase(it);
  return TRUE;
}

// Sent-message bookkeeping for window destruction.
namespace win32_internal {

// Must hold g_lock. It fails the sends pending for hwnd, drops its timers and discards its unread
// posted messages, freeing their drop handles. Senders are only collected in wake, and the caller
// wakes them through WakeQueues after unlocking.
void FailSendsToLocked(HWND hwnd, const std::shared_ptr<Queue>& q, std::vector<std::shared_ptr<Queue>>& wake) {
  auto& list = q->sends;
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->hwnd == hwnd) {
      CompleteLocked(*it, 0, false, wake);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  auto& timers = q->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
  auto& posted = q->posted;
  posted.erase(std::remove_if(posted.begin(), posted.end(),
                              [&](const MSG& m) {
                                if (m.hwnd != hwnd) return false;
                                if (m.message == WM_DROPFILES) FreeDropLocked((HDROP)m.wParam);
                                return true;
                              }),
               posted.end());
}

void WakeQueues(const std::vector<std::shared_ptr<Queue>>& wake) { WakeAll(wake); }

}  // namespace win32_internal

// The base wait only polls the queue's fd.
void IWin32Driver::Wait(int fd, int timeoutMs) { PollFd(fd, timeoutMs); }
