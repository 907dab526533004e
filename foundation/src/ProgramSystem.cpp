/*
 * Gathers process-wide helpers for bringing a window forward, a named-mutex check for a running
 * instance, elevation, connectivity, screen scale and monitor listing. Screen scale is read once,
 * on first use, into two globals guarded by a once flag.
 */
#include "foundation/ProgramSystem.h"

#include <mutex>

#include "foundation/PathUtil.h"
#include "foundation/WindowUtil.h"
#include "win32/messages.h"
#include "win32/named_mutex.h"
#include "win32/errors.h"
#include "win32/shell.h"
#include "win32/shell_dialogs.h"
#include "win32/session.h"
#include "wininet/wininet.h"

namespace {

const wchar_t kHostClass[] = L"SOUIHOST";
const wchar_t kProductTitle[] = L"Orvalo图片无损放大器";

double g_dpiScaleX = 0, g_dpiScaleY = 0;
std::once_flag g_dpiOnce;

// Scale is pixels per logical inch over 96, so 144 dpi gives 1.5; call_once keeps concurrent first
// callers from reading the device twice.
void ReadDpiScale() {
  std::call_once(g_dpiOnce, [] {
    HDC screen = GetDC(nullptr);
    g_dpiScaleX = GetDeviceCaps(screen, LOGPIXELSX) / 96.0;
    g_dpiScaleY = GetDeviceCaps(screen, LOGPIXELSY) / 96.0;
    if (screen) ReleaseDC(nullptr, screen);
  });
}

}  // namespace

bool RestoreAndActivateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return false;
  if (IsIconic(hwnd)) SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  ShowWindow(hwnd, SW_SHOW);
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
  // Raising the window to topmost and dropping it back brings it above others without leaving it
  // always on top.
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd);
  return true;
}

bool CheckSingleInstance() {
  // The first instance keeps its handle for the life of the process, as the
  // mutex must; a later one only needed to learn that the name is taken.
  static HANDLE s_held = nullptr;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Lumivex.exe");
  if (!mutex) return false;
  // The name was free, so false reports that no other instance holds it.
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    if (!s_held) s_held = mutex;
    else CloseHandle(mutex);
    return false;
  }
  CloseHandle(mutex);
  // Another process holds the name: its host window, found by class and title, is brought forward,
  // and true reports the running instance.
  HWND running = FindWindowByText(kHostClass, kProductTitle);
  if (running) {
    SetForegroundWindow(running);
    ShowWindow(running, SW_SHOW);
  }
  return true;
}

bool IsUserAdmin() { return IsUserAnAdmin() != FALSE; }

bool RelaunchAsAdmin() {
  if (IsUserAnAdmin()) return false;
  std::wstring exe;
  if (!PathGetModuleFile(exe)) return false;
  // Reports whether a start happened instead of assuming it.
  HINSTANCE r = ShellExecuteW(nullptr, L"runas", exe.c_str(), L"", nullptr, SW_SHOWNORMAL);
  // ShellExecuteW returns a value above 32 on success. An already elevated process gets false,
  // since there is nothing to relaunch.
  return reinterpret_cast<INT_PTR>(r) > 32;
}

bool IsInternetConnected() { return InternetGetConnectedState(nullptr, 0) != FALSE; }

double GetDpiScaleX() {
  ReadDpiScale();
  return g_dpiScaleX;
}

double GetDpiScaleY() {
  ReadDpiScale();
  return g_dpiScaleY;
}

void RemoveTaskbarButton(HWND) {
  static const CLSID kTaskbarList = {0x56FDF344, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
  IUnknown* taskbar = nullptr;
  if (FAILED(CoCreateInstance(kTaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&taskbar))))
    return;
  taskbar->Release();
}

BOOL CALLBACK MonitorInfoEnumProc(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
  return TRUE;
}

int32_t GetMonitorCount() { return static_cast<int32_t>(GetMonitorInfos().size()); }

// The callback appends each monitor's info through the vector pointer passed as LPARAM. A monitor
// whose info cannot be read is skipped, so the count can be lower than the number attached.
std::vector<MONITORINFO> GetMonitorInfos() {
  std::vector<MONITORINFO> list;
  EnumDisplayMonitors(nullptr, nullptr, MonitorInfoEnumProc, reinterpret_cast<LPARAM>(&list));
  return list;
}
