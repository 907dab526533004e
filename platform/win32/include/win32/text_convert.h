// Whole texts between wide characters and a code page's bytes, over
// WideCharToMultiByte and MultiByteToWideChar. The text is converted as given,
// a zero inside it included; callers with zero-terminated text pass it as a
// view, which ends at the zero.
#pragma once

#include <string>
#include <string_view>

#include "win32/types.h"

// False, with out untouched, when the code page cannot convert the text.
bool WideToCodePage(UINT codePage, std::wstring_view text, std::string& out);
bool CodePageToWide(UINT codePage, std::string_view text, std::wstring& out);

// The same, empty when the code page cannot convert the text.
std::string WideToCodePage(UINT codePage, std::wstring_view text);
std::wstring CodePageToWide(UINT codePage, std::string_view text);
