// The program's entry: start-up in a fixed order, the message loop for the
// life of the main window, and release in a fixed order. Exit code 0 when
// start-up ends early (second instance, incomplete installation), else the
// loop's code (1 once the main window has been destroyed).
#include <clocale>
#include <string>

#include "app/MainDlg.h"
#include "app/ProgramToolkit.h"
#include "app/SingleInstance.h"
#include "app/StartupSteps.h"
#include "app/TipDialog.h"
#include "foundation/ProgramPaths.h"
#include "services/CurlHttpGlobal.h"
#include "soui/SApp.h"
#include "vendor/AccountModule.h"
#include "win32/drivers.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/ole.h"

namespace {

// OLE for the life of the program, ended after everything else is released.
struct OleScope {
  OleScope() { OleInitialize(nullptr); }
  ~OleScope() { OleUninitialize(); }
};

// Pages the account module opens go the way every page from settings goes.
bool OpenAccountPage(const wchar_t* url) { return OpenWebAddress(nullptr, url ? url : L""); }

}  // namespace

int main(int, char**) {
  // The user's code set is the ANSI code page; numbers are read and written
  // with a dot everywhere.
  setlocale(LC_ALL, "");
  setlocale(LC_NUMERIC, "C");
  // The HTTP library's global set-up is not safe against other threads:
  // it runs before the window system starts any.
  CCurlHttpGlobal::Init();

  // The window system is there before anything else, as it is for a Windows
  // program: the crash module's notices below are boxes a person sees. The
  // program's own message box needs a display; under the headless driver
  // (LUMIVEX_HEADLESS=1) boxes are lines on standard error. Without either a
  // start from a plain remote shell would run unseen until killed.
  const Win32DriverKind driver = Win32StartDriver();
  if (driver == Win32DriverKind::None) {
    std::fputs("Lumivex needs a graphical session: no display could be opened "
               "(DISPLAY and WAYLAND_DISPLAY are unset or unreachable).\n",
               stderr);
    return 2;
  }
  SetTipDialogUsesToolkit(driver == Win32DriverKind::Gtk);

  // Crash reports first. The settings are read already here, so that a crash
  // during start-up reaches the configured log server too.
  AccountModule::Instance()->Load(GetConfigIniPath().c_str());
  RegisterCrashReports();

  // One instance per user; a second start raises the first one's window.
  // The lock and the listener are released last, after everything below.
  SingleInstance instance;
  if (!instance.Acquire()) {
    instance.SignalRunningInstance();
    return 0;
  }

  // OLE, for as long as the program runs.
  OleScope ole;

  // The program folder is the current one, so modules are found there.
  SetCurrentDirectoryW(NativePathToWide(ProgramFolder().c_str()).c_str());

  // Components, the application with the program's own classes, the
  // toolkit's system resources and the UI package. Released in order on
  // every way out, when the toolkit goes out of scope.
  ProgramToolkit toolkit;
  if (!toolkit.Start(nullptr)) return 2;  // no render factory: no window can be drawn

  // The installation check.
  if (!CheckInstallation()) return 0;

  // Working folders and the old error log.
  CleanWorkingFolders();

  // The account module reads its settings again, now that the installation is known to be whole.
  AccountModule::Instance()->Load(GetConfigIniPath().c_str());
  AccountModule::Instance()->SetPageOpener(&OpenAccountPage);

  // The main window and the loop; a second start may now raise it.
  CMainDlg* main = CMainDlg::GetInstance();
  if (!main->IsWindow()) return 1;  // no window, nothing to run
  instance.Listen();
  return toolkit.App()->Run(main->m_hWnd);
}
