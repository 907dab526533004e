// Debugger output. With no debugger on Linux the text goes to standard
// error; tests can capture it instead.
#pragma once

#include <functional>
#include <string>

#include "win32/types.h"

void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);

// Replaces standard error as the receiver of debug output (each call is one
// piece of text, exactly as passed); an empty function restores it.
void SetDebugOutputCapture(std::function<void(const std::wstring&)> capture);
