// The crash-dump module. Fatal signals are caught on an alternate
// stack; the handler only writes the crash text into a fixed buffer and
// wakes a reporting thread that was started in advance, because nothing
// that allocates or takes a lock may run on the crashed thread. The
// reporting thread calls the observer; then the crashed thread restores the
// default action and raises the original signal again, so the process ends
// as it would have without us (core dump, exit status).
#include "vendor/Faultkeeper.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// How long a crashed thread waits for the observer before it ends the
// process anyway: an observer stuck on a lock the crashed thread holds must
// not keep a dead program on screen.
constexpr int32_t kDefaultObserverWaitMs = 30000;

std::atomic<CFaultkeepObserverBase*> g_observer{nullptr};
std::atomic<int32_t> g_observerWaitMs{kDefaultObserverWaitMs};
std::atomic<bool> g_crashOwned{false};     // the first crashing thread owns the end
std::atomic<bool> g_reporterReady{false};  // the reporting thread is waiting
std::atomic<pid_t> g_reporterTid{0};
pid_t g_modulePid = 0;  // a forked child has no reporting thread
int g_wakePipe[2] = {-1, -1};
int g_donePipe[2] = {-1, -1};

char g_crashText[256];

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free && std::atomic<CFaultkeepObserverBase*>::is_always_lock_free,
              "the signal handler relies on lock-free atomics");

// ---- async-signal-safe text ---------------------------------------------------

class FixedText {
 public:
  FixedText(char* buffer, size_t size) : buffer_(buffer), size_(size) { buffer_[0] = '\0'; }
  FixedText& Add(const char* text) {
    while (*text && length_ + 1 < size_) buffer_[length_++] = *text++;
    buffer_[length_] = '\0';
    return *this;
  }
  FixedText& AddDecimal(long long value) {
    char digits[24];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) Add("-");
    return AddReversed(digits, n);
  }
  FixedText& AddHex(uintptr_t value) {
    char digits[20];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value);
    Add("0x");
    return AddReversed(digits, n);
  }

 private:
  FixedText& AddReversed(const char* digits, int n) {
    char one[2] = {0, 0};
    while (n > 0) {
      one[0] = digits[--n];
      Add(one);
    }
    return *this;
  }
  char* buffer_;
  size_t size_;
  size_t length_ = 0;
};

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void WriteCrashText(int sig, const siginfo_t* info) {
  FixedText(g_crashText, sizeof g_crashText)
      .Add("signal ")
      .AddDecimal(sig)
      .Add(" (")
      .Add(SignalName(sig))
      .Add(") at address ")
      .AddHex(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr))
      .Add(", process ")
      .AddDecimal(getpid())
      .Add(", thread ")
      .AddDecimal(CurrentTid());
}

// ---- the crashed thread ------------------------------------------------------

void WriteByte(int fd, char c) {
  while (write(fd, &c, 1) < 0 && errno == EINTR) {
  }
}

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Until the reporting thread says it is done, or the wait runs out.
void WaitForReport() {
  long long deadline = NowMs() + g_observerWaitMs.load();
  for (;;) {
    long long left = deadline - NowMs();
    if (left <= 0) return;
    pollfd done{g_donePipe[0], POLLIN, 0};
    int n = poll(&done, 1, static_cast<int>(left));
    if (n > 0) return;
    if (n < 0 && errno != EINTR) return;
  }
}

[[noreturn]] void BlockForever() {
  for (;;) pause();
}

[[noreturn]] void DieBySignal(int sig) {
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached: the default action of every caught signal ends the process
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  bool onReporter = g_reporterReady.load() && CurrentTid() == g_reporterTid.load();
  if (onReporter && g_crashOwned.load()) {
    // The observer itself crashed: give the end back to the thread that
    // waits for it, so the process still ends with the first signal.
    WriteByte(g_donePipe[1], 'x');
    BlockForever();
  }
  // The first crash ends the process; a thread crashing while it reports
  // waits for that end.
  if (g_crashOwned.exchange(true)) BlockForever();
  // A signal sent to the reporting thread from outside cannot be reported
  // by that thread: it just ends the process.
  if (!onReporter && g_observer.load() && g_reporterReady.load() && getpid() == g_modulePid) {
    WriteCrashText(sig, info);
    WriteByte(g_wakePipe[1], 'c');
    WaitForReport();
  }
  DieBySignal(sig);
}

// ---- the reporting thread ----------------------------------------------------

void* ReporterMain(void*) {
  // Synchronous faults stay deliverable here, so that a crash in the
  // observer is caught; everything else goes to the program's own threads.
  sigset_t faults{};
  sigemptyset(&faults);
  for (int sig : kFatalSignals) sigaddset(&faults, sig);
  pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
  g_reporterTid.store(CurrentTid());
  g_reporterReady.store(true);
  char c = 0;
  for (;;) {
    ssize_t n = read(g_wakePipe[0], &c, 1);
    if (n == 1) break;
    if (n == 0 || errno != EINTR) return nullptr;
  }
  if (CFaultkeepObserverBase* observer = g_observer.load()) observer->OnCrash(0, g_crashText);
  WriteByte(g_donePipe[1], 'd');
  return nullptr;
}

bool StartReporter() {
  if (pipe2(g_wakePipe, O_CLOEXEC) != 0) return false;
  if (pipe2(g_donePipe, O_CLOEXEC) != 0) return false;
  g_modulePid = getpid();
  // The thread starts with every signal blocked (the mask is inherited).
  sigset_t all{}, old{};
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_t thread{};
  bool started = pthread_create(&thread, nullptr, &ReporterMain, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!started) return false;
  pthread_detach(thread);
  // Handlers go in only once the thread can take a report.
  while (!g_reporterReady.load()) sched_yield();
  return true;
}

void InstallHandlers() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  StartReporter();
  // A stack overflow leaves no stack to run the handler on. Only the thread
  // that loads the module (the UI thread) gets this one.
  static char altStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa{};
  sa.sa_sigaction = &OnFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
}

class FaultkeepMgr : public IBLLFaultkeepMgr {
 public:
  bool RegisterObserver(CFaultkeepObserverBase* observer) override {
    g_observer.store(observer);
    return true;
  }
  void SetObserverWait(int32_t milliseconds) override {
    g_observerWaitMs.store(milliseconds > 0 ? milliseconds : kDefaultObserverWaitMs);
  }
};

class FaultkeepMgrExport : public IBLLFaultkeepMgrExport {
 public:
  IBLLFaultkeepMgr* GetManager() override { return &manager_; }

 private:
  FaultkeepMgr manager_;
};

}  // namespace

extern "C" IBLLFaultkeepMgrExport* getBLLFaultkeepMgrExportInterface() {
  static FaultkeepMgrExport* instance = new FaultkeepMgrExport();  // the module is never unloaded
  InstallHandlers();
  return instance;
}
