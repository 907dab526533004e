// Path copies carried by the workers' messages.
#include "engine/WorkerMessages.h"

#include <algorithm>
#include <cwchar>

#include "foundation/MainWnd.h"
#include "soui/SString.h"
#include "win32/messages.h"

// The copy has room for at least kPathCopyMinChars characters, or length plus one when that is
// more.
wchar_t* NewPathCopy(const SOUI::SStringW& path) {
  const int length = path.GetLength();
  wchar_t* copy = new wchar_t[std::max(kPathCopyMinChars, length + 1)];
  std::wmemcpy(copy, path.c_str(), length);
  copy[length] = L'\0';
  return copy;
}

// Frees copies made with new[] by NewPathCopy.
void FreePathCopy(wchar_t* copy) { delete[] copy; }

bool SendPathMessage(UINT msg, const SOUI::SStringW& path, LPARAM lParam) {
  wchar_t* copy = NewPathCopy(path);
  // Once the send goes through, the copy is not freed here. It is freed here only when no window
  // exists.
  if (SendMainWndMessage(msg, reinterpret_cast<WPARAM>(copy), lParam)) return true;
  FreePathCopy(copy);
  return false;
}

bool PostMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = GetMainWndHandle();
  // True only when a window is set and the post is accepted.
  return hwnd != nullptr && PostMessageW(hwnd, msg, wParam, lParam) != FALSE;
}
