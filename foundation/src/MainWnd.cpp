#include "foundation/MainWnd.h"

#include <atomic>

#include "win32/messages.h"
#include "win32/threads.h"

namespace {
std::atomic<HWND> g_mainWnd{nullptr};
}

void SetMainWndHandle(HWND hwnd) { g_mainWnd.store(hwnd); }

HWND GetMainWndHandle() { return g_mainWnd.load(); }

bool SendMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = g_mainWnd.load();
  if (!hwnd) return false;
  // A window destroyed between the lookup and the send never handles the
  // message; say so, so that the sender keeps ownership of what it passed.
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_BLOCK, INFINITE, &result) != FALSE;
}
