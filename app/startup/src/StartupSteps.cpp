#include "app/StartupSteps.h"

#include <cwctype>
#include <filesystem>
#include <system_error>

#include "app/TipDialog.h"
#include "foundation/FileNames.h"
#include "foundation/ProgramPaths.h"
#include "services/FaultkeepUpload.h"
#include "services/FaultkeeperDll.h"
#include "vendor/AccountModule.h"
#include "vendor/Faultkeeper.h"
#include "win32/files.h"
#include "win32/shell.h"
#include "win32/windowing.h"

bool LoadCrashModule(CFaultkeepObserverBase* observer) {
  // The loader leaves the module loaded until the process ends: it keeps the
  // observer and catches the signals.
  CFaultkeeperDll module;
  IBLLFaultkeepMgrExport* exported = module.GetManager();
  if (!exported) return false;
  IBLLFaultkeepMgr* manager = exported->GetManager();
  if (!manager) return false;
  if (observer) manager->RegisterObserver(observer);
  return true;
}

bool RegisterCrashReports() {
  // Never destroyed: the module may call it until the very end of the process.
  static CBLLFaultkeepUpload* observer = new CBLLFaultkeepUpload();
  return LoadCrashModule(observer);
}

std::wstring InstallPageUrl(const std::wstring& siteUrl, const std::wstring& siteRoot) {
  if (siteUrl.empty() || siteUrl == siteRoot) return siteRoot + L"/zoomdeck";
  return siteUrl;
}

bool OpenWebAddress(HWND owner, const std::wstring& url) {
  std::wstring scheme;
  size_t colon = url.find(L"://");
  if (colon == std::wstring::npos) return false;
  for (wchar_t c : url.substr(0, colon)) scheme += static_cast<wchar_t>(std::towlower(c));
  // Anything else (a file, a program, another scheme) is never started from settings.
  if (scheme != L"http" && scheme != L"https") return false;
  return reinterpret_cast<INT_PTR>(
             ShellExecuteW(owner, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

bool CheckInstallation() {
  SOUI::SStringW ini = GetConfigIniPath();
  if (!ini.IsEmpty() && PathFileExistsW(ini.c_str())) return true;
  TipDialogRequest box;
  box.parent = GetDesktopWindow();
  box.line1 = L"检测到程序不完整，请重新下载安装！";
  box.okText = L"下载软件";
  box.cancelText = L"取消";
  if (RunTipDialog(box) == 1) {
    AccountConfig* config = AccountModule::Instance()->GetConfig();
    OpenWebAddress(nullptr, InstallPageUrl(config->GetSiteUrl(), config->GetValue(L"SiteRoot")));
  }
  return false;
}

std::wstring ErrorLogPath() {
  SOUI::SStringW data = GetDataDir();
  if (data.IsEmpty()) return std::wstring();
  return std::wstring(data.c_str()) + L"qvError.log";
}

void CleanWorkingFolders() {
  for (const SOUI::SStringW& folder : {GetDataTempDir(), GetPreviewDir()}) {
    if (folder.IsEmpty()) continue;
    // No installer lays these out here: pictures are read into them, so they must exist.
    std::error_code ec;
    std::filesystem::create_directories(WidePathToNative(folder.c_str()), ec);
    DeleteFilesInDir(folder);
  }
  std::wstring log = ErrorLogPath();
  if (!log.empty() && PathFileExistsW(log.c_str())) DeleteFileW(log.c_str());
}
