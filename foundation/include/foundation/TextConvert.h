// Text between wide (UTF-32 here), UTF-8 and the system's ANSI code page.
// Bool forms leave the target unchanged on failure; value forms give an
// empty text. Sources are read up to their first zero character.
#pragma once

#include <exception>
#include <string>
#include <string_view>

bool Utf82Unicode(const std::string& source, std::wstring& target);
std::wstring Utf82Unicode(const std::string& source);
bool Unicode2Utf8(const std::wstring& source, std::string& target);
std::string Unicode2Utf8(const std::wstring& source);
bool Acsi2WideByte(const std::string& source, std::wstring& target);
std::wstring Acsi2WideByte(const std::string& source);
// What the code page cannot hold becomes the default character ('?').
bool WideByte2Acsi(const std::wstring& source, std::string& target);
std::string WideByte2Acsi(const std::wstring& source);
bool Utf82Acsi(const std::string& source, std::string& target);
std::string Utf82Acsi(const std::string& source);
bool Acsi2Utf8(const std::string& source, std::string& target);
std::string Acsi2Utf8(const std::string& source);

// Wide text as UTF-16 code units and back: characters beyond U+FFFF travel
// as surrogate pairs; a unit that pairs with nothing stays as it is.
std::u16string WideToUtf16(const std::wstring& text);
std::wstring Utf16ToWide(std::u16string_view units);

// The exception's message, taken as ANSI text.
std::wstring Exception2Unicode(const std::exception& error);
