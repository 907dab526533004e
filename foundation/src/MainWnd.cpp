#include "foundation/MainWnd.h"

#include <atomic>

#include "win32/messages.h"

namespace {
std::atomic<HWND> g_mainWnd{nullptr};
}

void SetMainWndHandle(HWND hwnd) { g_mainWnd.store(hwnd); }

HWND GetMainWndHandle() { return g_mainWnd.load(); }

bool SendMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = g_mainWnd.load();
  if (!hwnd) return false;
  SendMessageW(hwnd, msg, wParam, lParam);
  return true;
}
