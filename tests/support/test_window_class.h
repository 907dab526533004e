// Window classes the tests register for their own host windows.
#pragma once

#include "win32/windows.h"

// Registers a plain window class; call it once per name (from a static).
inline bool RegisterTestWindowClass(LPCWSTR name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}
