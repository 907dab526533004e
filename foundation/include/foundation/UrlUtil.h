// URL text: UTF-8 test, percent-encoding and decoding, the normal form of a
// request URL, and key=value query texts.
#pragma once

#include <map>
#include <string>

// True only for text with bytes of 0x80 or more that form complete
// sequences (plain ASCII is not UTF-8 in this sense).
bool IsUtf8(const std::string& text);
// Blank -> "+"; letters, digits and * - . _ stay; with keepReserved also
// / : ? & = and existing %XX escapes; everything else becomes %XX.
std::string UrlEncode(const std::string& text, bool keepReserved);
// "+" -> blank; %XX of unreserved characters stays as written; the result
// is taken to the ANSI code page when it is UTF-8.
std::string UrlDecode(const std::string& text);
// Decode, make non-ASCII text UTF-8, encode keeping the reserved characters.
std::string UrlNormalize(const std::string& url);
std::string BuildQueryString(const std::map<std::string, std::string>& pairs, bool encode);
std::string BuildUrlWithQuery(const std::string& url, const std::map<std::string, std::string>& pairs, bool encode);
