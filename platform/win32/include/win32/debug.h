// Debugger output. With no debugger on Linux the text goes to standard
// error; tests can capture it instead (win32/win32_testing.h).
#pragma once

#include "win32/types.h"

void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);
