// Whole-text conversions used inside the Windows subset (paths, output).
#pragma once

#include <string>

#include "win32/types.h"

namespace win32_detail {

std::string WideToBytes(UINT codePage, const wchar_t* text);
std::wstring BytesToWide(UINT codePage, const char* text);

}  // namespace win32_detail
