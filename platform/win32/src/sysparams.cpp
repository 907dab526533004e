// System parameters: monitors and their work areas, device capabilities and
// system metrics.
#include <algorithm>

#include "window_internal.h"

namespace win32_internal {

// The driver's list when it has one, else a single 1920x1080 primary monitor whose work area is
// 1040 high; the result is therefore never empty, which front() below relies on.
std::vector<Win32Monitor> Monitors() {
  if (IWin32Driver* d = Driver()) {
    auto list = d->GetMonitors();
    if (!list.empty()) return list;
  }
  return {Win32Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}};
}

// Uses the nearest monitor, so a window off every screen still gets a work area.
RECT WorkAreaFor(HWND hwnd) {
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
  return mi.rcWork;
}

}  // namespace win32_internal

using namespace win32_internal;

namespace {

LONG Overlap(const RECT& a, const RECT& b) {
  RECT r = Intersect(a, b);
  return IsEmpty(r) ? 0 : Width(r) * Height(r);
}

// Squared distance from p to r with right and bottom exclusive: for r {0,0,100,100} and p
// (150,50), dx is 150-100+1 = 51 and the result 2601; a point inside gives 0.
long long Distance(const RECT& r, POINT p) {
  long long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  long long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

// Handles are the list index plus one so that no monitor handle is null; GetMonitorInfoW undoes
// the offset.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }

// Used when the rectangle touches no monitor: NEAREST picks the monitor closest to the rectangle's
// centre, ties keeping the lower index, and any other flag picks the primary, or the first monitor
// if none is marked.
HMONITOR Fallback(const std::vector<Win32Monitor>& list, const RECT& r, DWORD flags) {
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  size_t best = 0;
  if (flags == MONITOR_DEFAULTTONEAREST) {
    POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    for (size_t i = 1; i < list.size(); ++i)
      if (Distance(list[i].rcMonitor, c) < Distance(list[best].rcMonitor, c)) best = i;
    return MonitorHandle(best);
  }
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].primary) return MonitorHandle(i);
  return MonitorHandle(0);
}

}  // namespace

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (!rect) return nullptr;
  auto list = Monitors();
  // best starts past the end to mean no overlap found; the strict comparison keeps the earlier
  // monitor on equal areas.
  size_t best = list.size();
  LONG bestArea = 0;
  RECT probe = *rect;
  // An empty rectangle is probed as the single pixel at its top-left corner so it can still
  // overlap a monitor.
  if (IsEmpty(probe)) probe = RECT{probe.left, probe.top, probe.left + 1, probe.top + 1};
  for (size_t i = 0; i < list.size(); ++i) {
    LONG a = Overlap(list[i].rcMonitor, probe);
    if (a > bestArea) {
      bestArea = a;
      best = i;
    }
  }
  return best < list.size() ? MonitorHandle(best) : Fallback(list, probe, flags);
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  RECT r{pt.x, pt.y, pt.x + 1, pt.y + 1};
  return MonitorFromRect(&r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  // A failed GetWindowRect yields the primary monitor unless the caller asked for null.
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  // A minimized window is placed by its stored normal rectangle, read under g_lock.
  if (IsIconic(hwnd)) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (Window* w = FindLocked(hwnd)) r = w->normal;
  }
  return MonitorFromRect(&r, flags);
}

BOOL EnumDisplayMonitors(HDC hdc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  auto list = Monitors();
  for (size_t i = 0; i < list.size(); ++i) {
    RECT r = list[i].rcMonitor;
    // With a clip, monitors outside it are skipped and the callback gets the clipped rectangle; a
    // FALSE from the callback stops the walk but the call still succeeds.
    if (clip && IsEmpty(r = Intersect(r, *clip))) continue;
    if (!proc(MonitorHandle(i), hdc, &r, data)) break;
  }
  return TRUE;
}

int GetDeviceCaps(HDC, int index) {
  if (index != LOGPIXELSX && index != LOGPIXELSY) return 0;
  IWin32Driver* d = Driver();
  // No driver or a non-positive answer gives 96; indexes other than the two DPI ones return 0.
  int dpi = d ? d->GetScreenDpi() : 96;
  return dpi > 0 ? dpi : 96;
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  auto list = Monitors();
  // The handle is an index plus one, so 0 and values past the count are rejected.
  size_t i = reinterpret_cast<uintptr_t>(monitor);
  if (!info || i == 0 || i > list.size()) return FALSE;
  info->rcMonitor = list[i - 1].rcMonitor;
  info->rcWork = list[i - 1].rcWork;
  info->dwFlags = list[i - 1].primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int GetSystemMetrics(int index) {
  auto list = Monitors();
  // The first monitor stands in as primary when none is flagged.
  const Win32Monitor* primary = &list.front();
  RECT all{};
  for (auto& m : list) {
    if (m.primary) primary = &m;
    all = Union(all, m.rcMonitor);
  }
  switch (index) {
    case SM_CXSCREEN: return Width(primary->rcMonitor);
    case SM_CYSCREEN: return Height(primary->rcMonitor);
    case SM_CXFULLSCREEN: return Width(primary->rcWork);
    case SM_CYFULLSCREEN: return Height(primary->rcWork);
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return Width(all);
    case SM_CYVIRTUALSCREEN: return Height(all);
    case SM_CMONITORS: return (int)list.size();
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
  }
  return 0;
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID pvParam, UINT) {
  // Only the work-area query is served, from the primary monitor, else the first.
  if (action != SPI_GETWORKAREA || !pvParam) return FALSE;
  for (auto& m : Monitors())
    if (m.primary) {
      *static_cast<RECT*>(pvParam) = m.rcWork;
      return TRUE;
    }
  *static_cast<RECT*>(pvParam) = Monitors().front().rcWork;
  return TRUE;
}

