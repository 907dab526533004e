// Wide text <-> UTF-8 inside the vendor modules, which link nothing of the
// program's own.
#pragma once

#include <string>

std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
