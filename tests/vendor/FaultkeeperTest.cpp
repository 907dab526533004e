// The crash-dump module loaded by its file, as start-up loads it.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "vendor/Faultkeeper.h"
#include "win32/modules.h"

namespace {

class PrintingObserver : public CFaultkeepObserverBase {
 public:
  int OnCrash(int32_t, const char* text) override {
    ++calls;
    fprintf(stderr, "observed crash #%d: %s\n", calls, text);
    return 1;
  }
  int calls = 0;
};

IBLLFaultkeepMgrExport* LoadExport() {
  std::string file = LUMIVEX_BINARY_DIR "/bin/faultkeeper.so";
  HMODULE module = LoadLibraryW(std::wstring(file.begin(), file.end()).c_str());
  if (!module) return nullptr;
  auto fn = reinterpret_cast<GetBLLFaultkeepMgrExportInterfaceFn>(
      reinterpret_cast<void*>(GetProcAddress(module, FAULTKEEPER_EXPORT_NAME)));
  return fn ? fn() : nullptr;
}

TEST(FaultkeeperDeathTest, ObserverHearsTheCrashOnceAndTheSignalStillKills) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto crash = [] {
    IBLLFaultkeepMgrExport* exp = LoadExport();
    if (!exp) _exit(3);
    static PrintingObserver observer;
    exp->GetManager()->RegisterObserver(&observer);
    raise(SIGSEGV);
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "observed crash #1: signal 11 .*process");
}

// An observer that never returns (a dead server without limits, a lock the
// crashed thread holds) must not keep the process alive.
class HangingObserver : public CFaultkeepObserverBase {
 public:
  int OnCrash(int32_t, const char*) override {
    fprintf(stderr, "observer hangs\n");
    for (;;) pause();
  }
};

TEST(FaultkeeperDeathTest, AHangingObserverIsGivenUpAfterTheWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto crash = [] {
    IBLLFaultkeepMgrExport* exp = LoadExport();
    if (!exp) _exit(3);
    static HangingObserver observer;
    exp->GetManager()->RegisterObserver(&observer);
    exp->GetManager()->SetObserverWait(100);
    raise(SIGSEGV);
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "observer hangs");
}

// The observer runs on the module's own thread: a crash there still ends
// the process with the first crash's signal.
class CrashingObserver : public CFaultkeepObserverBase {
 public:
  // A real fault: the undefined-behaviour checker must not stop it first.
  __attribute__((no_sanitize("undefined"))) int OnCrash(int32_t, const char* text) override {
    fprintf(stderr, "reporting: %s\n", text);
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 1;
  }
};

TEST(FaultkeeperDeathTest, ACrashInTheObserverKeepsTheFirstSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto crash = [] {
    IBLLFaultkeepMgrExport* exp = LoadExport();
    if (!exp) _exit(3);
    static CrashingObserver observer;
    exp->GetManager()->RegisterObserver(&observer);
    abort();
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGABRT), "reporting: signal 6 \\(SIGABRT\\)");
}

// The reporting thread leaves fatal signals unblocked (to catch a crash of
// the observer), so a signal sent from outside may land there.
TEST(FaultkeeperDeathTest, ASignalSentToTheReportingThreadStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto crash = [] {
    IBLLFaultkeepMgrExport* exp = LoadExport();
    if (!exp) _exit(3);
    static PrintingObserver observer;
    exp->GetManager()->RegisterObserver(&observer);
    exp->GetManager()->SetObserverWait(100);
    // The death-test child runs two threads: this one and the module's.
    pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
      if (tid != self) syscall(SYS_tgkill, getpid(), tid, SIGBUS);
    }
    for (;;) pause();
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGBUS), "");
}

TEST(FaultkeeperDeathTest, WithoutObserverTheSignalTakesItsCourse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto crash = [] {
    if (!LoadExport()) _exit(3);
    abort();
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
