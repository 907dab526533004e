// Windows, rights and the system: raising a window, the single-instance test,
// administrator rights, connectivity, screen scaling, monitors, the taskbar.
#pragma once

#include <vector>

#include "win32/types.h"
#include "win32/windowing.h"

bool RestoreAndActivateWindow(HWND hwnd);
// True when the named mutex "Lumivex.exe" existed (another start holds it);
// the running main window is raised when this process can reach it.
bool CheckSingleInstance();
bool IsUserAdmin();  // the effective user is root
// Linux starts no program elevated from inside a session: false unless the
// shell started it.
bool RelaunchAsAdmin();
bool IsInternetConnected();
double GetDpiScaleX();
double GetDpiScaleY();
// Nothing here: there is no taskbar-list object to ask.
void RemoveTaskbarButton(HWND hwnd);
int32_t GetMonitorCount();
std::vector<MONITORINFO> GetMonitorInfos();
BOOL CALLBACK MonitorInfoEnumProc(HMONITOR monitor, HDC hdc, LPRECT rect, LPARAM data);
