/*
 * Brings a window to the front and lists the monitors with their work areas.
 */
#include "app/MainWndActivate.h"

namespace app {

bool RestoreAndActivate(HWND hwnd) {
  if (!::IsWindow(hwnd)) return false;
  // A minimised window is restored through its own system-command handling before it is shown.
  if (::IsIconic(hwnd)) ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  ::ShowWindow(hwnd, SW_SHOW);
  ::SetActiveWindow(hwnd);
  ::SetFocus(hwnd);
  ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(hwnd);
  return true;
}

namespace {
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor whose info cannot be read is skipped; TRUE keeps the enumeration going.
  if (::GetMonitorInfoW(monitor, &info)) reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
  return TRUE;
}
}  // namespace

std::vector<MONITORINFO> MonitorInfos() {
  std::vector<MONITORINFO> list;
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

}  // namespace app
