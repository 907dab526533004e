// A program that runs the silent update check once against a newer
// version, the question answered "更新", and ends at once: its updater then
// waits for it to end. Exit code 0 when the updater started.
#include <unistd.h>

#include <cstdio>

#include "app/TipDialog.h"
#include "app/UpdateCheck.h"
#include "vendor/AccountModule.h"
#include "win32/modules.h"
#include "win32/win32_testing.h"
#include "win32/windowing.h"

int main() {
  AccountModule* account = AccountModule::Instance();
  account->SetValue(L"CurrentVersion", L"426");
  account->SetValue(L"LatestVersion", L"427");
  account->SetValue(L"VersionInfo", L"1.0.427 beta");
  SetMessageBoxScript({1});
  // Start-up makes the program folder the current one.
  if (chdir(ProgramFolder().c_str()) != 0) return 3;
  const bool started = CheckForUpdate(GetDesktopWindow(), false);
  return started ? 0 : 1;
}
