// The crash-dump module stand-in: fatal signals are caught on an alternate
// stack, the registered observer hears about the crash once, and then the
// signal takes its default course (core dump, exit status).
#include "vendor/Faultkeeper.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<CFaultkeepObserverBase*> g_observer{nullptr};
std::atomic<bool> g_reporting{false};

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  // Only the first crash is reported: a crash inside the observer must not
  // loop back into it.
  CFaultkeepObserverBase* observer = g_observer.load();
  if (observer && !g_reporting.exchange(true)) {
    char text[160];
    snprintf(text, sizeof text, "signal %d (%s) at address %p, process %d", sig, strsignal(sig),
             info ? info->si_addr : nullptr, static_cast<int>(getpid()));
    // The observer runs on the crashing thread: the process is going down,
    // and no other thread can be trusted to still run.
    observer->OnCrash(0, text);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallHandlers() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  // A stack overflow leaves no stack to run the handler on.
  static char altStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa{};
  sa.sa_sigaction = &OnFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
}

class FaultkeepMgr : public IBLLFaultkeepMgr {
 public:
  bool RegisterObserver(CFaultkeepObserverBase* observer) override {
    g_observer.store(observer);
    return true;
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
