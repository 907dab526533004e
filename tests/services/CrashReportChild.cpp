// A program that goes through start-up's crash-report step and then crashes
// on purpose, for the crash-report tests. Its settings come from config.ini
// in $XDG_DATA_HOME/Lumivex, as the program's do.
//   crash_report_child segv | abort | segv-thread   crash that way
//   crash_report_child loader                      load the crash-dump module
//                                                  with its loader class; exit 0
//                                                  when every step behaved
#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/StartupSteps.h"
#include "foundation/ProgramPaths.h"
#include "services/CurlHttpGlobal.h"
#include "services/FaultkeeperDll.h"
#include "vendor/AccountModule.h"

namespace {

// A real fault: the undefined-behaviour checker must not stop it first.
__attribute__((no_sanitize("undefined"))) void WriteThroughNull() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

int CheckLoader() {
  CFaultkeeperDll dll;
  if (!dll.GetManager() || !dll.GetManager()->GetManager()) return 10;
  if (!dll.Unload() || dll.GetManager()) return 11;
  if (!dll.Reload() || !dll.GetManager()) return 12;
  if (!dll.FreeModule() || !dll.GetManager()) return 13;  // the interface stays known
  dll.Reset();
  return dll.GetManager() ? 14 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  setlocale(LC_NUMERIC, "C");
  CCurlHttpGlobal::Init();
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "loader") return CheckLoader();

  AccountModule::Instance()->Load(GetConfigIniPath().c_str());
  if (!RegisterCrashReports()) return 3;
  if (mode == "segv") WriteThroughNull();
  if (mode == "abort") std::abort();
  if (mode == "segv-thread") std::thread(&WriteThroughNull).join();
  return 4;
}
