// Shared by formatting and code pages: what "ANSI" means on this system.
#pragma once

#include <locale.h>

#include <string>

namespace win32_detail {

// Code set of the process locale; UTF-8 when the locale is C/POSIX/ASCII.
std::string AnsiCodeSet();

// A locale for printf-family calls: numbers in the "C" convention ('.' as
// decimal point, no grouping) and multibyte text in the ANSI code set.
// Cached per thread; never freed by the caller.
locale_t FormattingLocale();

}  // namespace win32_detail
