// The crash-dump module loaded by its file, as start-up loads it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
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

TEST(FaultkeeperDeathTest, WithoutObserverTheSignalTakesItsCourse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto crash = [] {
    if (!LoadExport()) _exit(3);
    abort();
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
