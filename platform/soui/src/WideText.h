// UTF-8 <-> wide text for the toolkit's own needs (file names, pango, XML),
// through the window layer's conversion.
#pragma once

#include <string>
#include <string_view>

#include "win32/codepage.h"
#include "win32/text_convert.h"

namespace SOUI {

inline std::string WideToUtf8(std::wstring_view text) { return WideToCodePage(CP_UTF8, text); }
inline std::wstring Utf8ToWide(std::string_view text) { return CodePageToWide(CP_UTF8, text); }

}  // namespace SOUI
