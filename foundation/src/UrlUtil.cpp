/*
 * URL escaping for byte strings: encoding to %XX with '+' for spaces, decoding back, a UTF-8
 * check, and query strings built from maps. Decoding turns a UTF-8 result into ANSI text.
 * Normalizing decodes, makes sure the text is UTF-8, then encodes again while keeping reserved
 * characters and existing escapes.
 */
#include "foundation/UrlUtil.h"

#include <cstring>

#include "foundation/TextConvert.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// strchr also finds the terminator: a zero byte is never in a set.
bool InSet(const char* set, unsigned char c) { return c != 0 && std::strchr(set, c) != nullptr; }

// A %XX escape at i, both digits inside the text.
bool IsEscape(const std::string& s, size_t i) {
  return s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0;
}

}  // namespace

bool IsUtf8(const std::string& text) {
  if (text.empty()) return false;
  int expected = 0;
  bool allAscii = true;
  for (unsigned char c : text) {
    if (expected > 0) {
      // A continuation byte must fall in 0x80..0xBF.
      if (c < 0x80 || c > 0xBF) return false;
      --expected;
    } else if (c >= 0x80) {
      // A lead byte in 0x80..0xBF is a continuation byte with nothing before it.
      if (c <= 0xBF) return false;
      if (c <= 0xDF) expected = 1;
      else if (c <= 0xEF) expected = 2;
      else if (c <= 0xF7) expected = 3;
      else if (c == 0xFC || c == 0xFD) expected = 5;
      else expected = 4;
    }
    if (c >= 0x80) allAscii = false;
  }
  // Pure ASCII returns false, so only text with at least one multibyte sequence counts: "abc" is
  // false, while "\xC3\xA9" is true.
  return expected == 0 && !allAscii;
}

std::string UrlEncode(const std::string& text, bool keepReserved) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      out += '+';
    } else if (keepReserved && IsEscape(text, i)) {
      out.append(text, i, 3);
      i += 2;
    } else if (IsAlnum(c) || InSet("*-._", c)) {
      out += static_cast<char>(c);
    } else if (keepReserved && InSet("/:?&=", c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High nibble, then low: the byte 0xE9 becomes "%E9", and '+' becomes "%2B".
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    }
  }
  return out;
}

std::string UrlDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (IsEscape(text, i)) {
      // For "%E9", b is 14*16+9 = 233 and is copied as one byte; "%2F" decodes to '/', so it stays
      // "%2F".
      unsigned char b = static_cast<unsigned char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      // Reserved characters and zero bytes stay escaped: the digits follow
      // as ordinary bytes.
      if (b == 0 || IsAlnum(b) || InSet("!$&'()*+,-./:;=?_@", b)) {
        out += '%';
      } else {
        out += static_cast<char>(b);
        i += 2;
      }
    } else {
      out += c;
    }
  }
  // Decoded UTF-8 is converted to ANSI text; other bytes are returned as decoded.
  if (IsUtf8(out)) return Utf82Acsi(out);
  return out;
}

std::string UrlNormalize(const std::string& url) {
  std::string u = UrlDecode(url);
  // Text that is not UTF-8, pure ASCII included, goes from ANSI to UTF-8 before it is encoded
  // again.
  if (!IsUtf8(u)) u = Acsi2Utf8(u);
  return UrlEncode(u, true);
}

std::string BuildQueryString(const std::map<std::string, std::string>& pairs, bool encode) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    // std::map orders the pairs by key, so {b:2, a:1} gives "a=1&b=2".
    if (!out.empty()) out += '&';
    out += encode ? UrlEncode(key, false) : key;
    out += '=';
    out += encode ? UrlEncode(value, false) : value;
  }
  return out;
}

std::string BuildUrlWithQuery(const std::string& url, const std::map<std::string, std::string>& pairs, bool encode) {
  // The "?" is added even when pairs is empty, giving "url?".
  return url + "?" + BuildQueryString(pairs, encode);
}
