#include "app/UpdateCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "app/ModalDlgStack.h"
#include "app/TipDialog.h"
#include "foundation/CmdLineParse.h"
#include "foundation/DebugStr.h"
#include "foundation/PathUtil.h"
#include "foundation/TextConvert.h"
#include "foundation/WideFormat.h"
#include "vendor/AccountModule.h"
#include "win32/modules.h"
#include "win32/shell.h"
#include "win32/windowing.h"

namespace {

// The box of the check: the program's message box (title "提示", one line,
// no icon), which without a display ends as closed.
int ShowBox(HWND parent, const std::wstring& line, const wchar_t* okText, const wchar_t* noText) {
  TipDialogRequest request;
  request.parent = parent;
  request.line1 = line;
  request.okText = okText;
  request.cancelText = noText;
  return RunTipDialog(request);
}

// A value the updater's command line can carry as one quoted argument: no
// quotation mark or line break, and no backslash at its end (it would
// escape the closing quotation mark).
bool FitsOneArgument(const std::wstring& value) {
  if (value.find_first_of(L"\"\r\n") != std::wstring::npos) return false;
  return value.empty() || value.back() != L'\\';
}

// Versions are three-digit codes ("426" is 4.2.6). Another form cannot be
// compared as text ("4.2.7" sorts below "426"), so it offers nothing and
// leaves a line in the log.
bool IsVersionCode(const wchar_t* name, const std::wstring& value) {
  const bool code =
      value.size() == 3 && std::all_of(value.begin(), value.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  if (!code) CDebugStr::PrintLine(L"Err:CheckForUpdate,not a three-digit version,%s=%s", name, value.c_str());
  return code;
}

// The shell hands a file that is not one of our programs (no run bit,
// another folder) to the file opener and calls that a start: the updater
// must be the program folder's. 0 when it is, or missing (the shell then
// says so), else the shell's "access denied".
int UpdaterUnfitness() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) return 0;
  const std::string path = (folder / "Varnup").string();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return OwnProgramPath(path) == ProgramFolder() + "/Varnup" ? 0 : SE_ERR_ACCESSDENIED;
}

}  // namespace

int CompareVersionText(const std::wstring& latest, const std::wstring& current) {
  // Compared as UTF-16 code units.
  const std::u16string a = WideToUtf16(latest), b = WideToUtf16(current);
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;  // char16_t compares as unsigned units
}

bool CheckForUpdate(HWND parent, bool manual) {
  AccountModule* account = AccountModule::Instance();
  const std::wstring latest = account->GetConfig()->GetLatestVersion();
  const std::wstring current = account->GetProduct()->GetCurrentVersion();
  // Both are checked, so that each refused value has its line.
  const bool comparable = IsVersionCode(L"LatestVersion", latest) & IsVersionCode(L"CurrentVersion", current);
  if (!comparable || CompareVersionText(latest, current) <= 0) {
    if (manual) ShowBox(CModalDlgStack::Instance()->GetTopWindow(), L"当前已是最新版！", L"确定", L"");
    return false;
  }

  const bool forced = std::wcstol(account->GetConfig()->GetValue(L"ForceUpdate"), nullptr, 10) > 0;
  const int answer =
      ShowBox(CModalDlgStack::Instance()->GetTopWindow(), L"检测到新版本，是否更新？", L"更新", forced ? L"" : L"取消");
  if (answer != 1 && !forced) return false;

  const std::wstring verinfo = account->GetProduct()->GetVersionInfo();
  std::wstring appfile;
  if (!PathGetModuleFile(appfile)) {
    ShowBox(parent, L"Error:无法本产品路径", L"确定", L"");
    return false;
  }
  const std::wstring ppid = IntToWide(static_cast<int>(getpid()));
  // Nothing inside the values is escaped: a value that would split or join
  // arguments is refused instead of reaching the updater changed; an empty
  // one the updater refuses itself, so it would do nothing.
  if (verinfo.empty() || !FitsOneArgument(verinfo) || !FitsOneArgument(appfile)) {
    ShowBox(parent, FormatWide(L"Error:无法启动更新器,%d", 0), L"确定", L"");
    return false;
  }

  CCmdLineParse cmd;
  cmd.setParam(L"/verinfo", verinfo.c_str());
  cmd.setParam(L"/appfile", appfile.c_str());
  cmd.setParam(L"/ppid", ppid.c_str());
  std::wstring parameters;
  cmd.toString(parameters);

  const int unfit = UpdaterUnfitness();
  const auto result = unfit ? static_cast<INT_PTR>(unfit)
                            : reinterpret_cast<INT_PTR>(
                                  ShellExecuteW(nullptr, L"open", L"Varnup.exe", parameters.c_str(), nullptr, SW_SHOW));
  if (result > 32) return true;
  ShowBox(parent, FormatWide(L"Error:无法启动更新器,%d", static_cast<int>(result)), L"确定", L"");
  return false;
}
