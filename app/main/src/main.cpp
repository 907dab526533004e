// The program's entry: start-up in a fixed order, the message loop for the
// life of the main window, and release in a fixed order. Exit code 0 when
// start-up ends early (second instance, incomplete installation), else the
// loop's code (1 once the main window has been destroyed).
#include <string>

#include "app/MainDlg.h"
#include "app/NamedIds.h"
#include "app/PartStandIn.h"
#include "app/SingleInstance.h"
#include "app/StartupSteps.h"
#include "app/TipBox.h"
#include "controls/WkeLoader.h"
#include "foundation/ProgramPaths.h"
#include "soui/IRender.h"
#include "soui/SApp.h"
#include "soui/SResProviderPE.h"
#include "vendor/AccountModule.h"
#include "win32/drivers.h"
#include "win32/files.h"
#include "win32/modules.h"

namespace {

// Pages the account module opens go the way every page from settings goes.
bool OpenAccountPage(const wchar_t* url) { return OpenWebAddress(nullptr, url ? url : L""); }

}  // namespace

int main(int, char**) {
  // 1. Crash reports: the observer arrives with the online services.
  LoadCrashModule(nullptr);

  // 2. One instance per user; a second start raises the first one's window.
  // Held until the process ends: the lock and the listener are never released.
  auto* instance = new SingleInstance();
  if (!instance->Acquire()) {
    instance->SignalRunningInstance();
    return 0;
  }

  // 4. The program folder is the current one, so modules are found there.
  SetCurrentDirectoryW(NativePathToWide(ProgramFolder().c_str()).c_str());
  // The program's own message box needs a display; without one boxes are lines on standard error.
  SetTipBoxUsesToolkit(Win32StartDriver() == Win32DriverKind::Gtk);
  SOUI::IRenderFactory* renderFactory = nullptr;
  SOUI::IImgDecoderFactory* decoderFactory = nullptr;
  if (!SOUI::CreateRenderFactory(&renderFactory) || !renderFactory) return 2;
  if (SOUI::CreateImgDecoderFactory(&decoderFactory) && decoderFactory) {
    renderFactory->SetImgDecoderFactory(decoderFactory);
  }

  // 5. The application and the program's own classes, the web engine among them.
  auto* app = new SOUI::SApplication(renderFactory, nullptr, MAIN_WND_CLASS);
  RegisterPartStandIn();
  bool webEngine = LoadWebEngine();

  // 7. The UI package compiled into the executable.
  auto* resources = new SOUI::SResProviderPE();
  resources->Init(nullptr, 0);
  app->InitXmlNamedID(app::kNamedIds, app::kNamedIdCount, TRUE);
  app->AddResProvider(resources, L"uidef:xml_init");

  auto shutdown = [&](int code) {
    delete app;
    resources->Release();
    if (webEngine) ShutdownWebEngine();
    renderFactory->Release();
    if (decoderFactory) decoderFactory->Release();
    return code;
  };

  // 8. Installation check.
  if (!CheckInstallation()) return shutdown(0);

  // 9. Working folders and the old error log.
  CleanWorkingFolders();

  // 10. The account module reads its settings.
  AccountModule::Instance()->Load(GetConfigIniPath().c_str());
  AccountModule::Instance()->SetPageOpener(&OpenAccountPage);

  // 11. The main window and the loop; a second start may now raise it.
  CMainDlg* main = CMainDlg::GetInstance();
  if (!main->IsWindow()) return shutdown(1);  // no window, nothing to run
  instance->Listen();
  int code = app->Run(main->m_hWnd);

  // 12. Release in order.
  return shutdown(code);
}
