#include "win32/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "ansi_locale.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
// A file-name byte that is not UTF-8 (0x80..0xFF) is carried as U+DC00 + byte.
constexpr uint32_t kEscapeBase = 0xDC00;

bool IsUtf8Name(const std::string& cs) {
  return cs == "UTF-8" || cs == "utf-8" || cs == "UTF8" || cs == "utf8";
}

// iconv name of a code page, or empty when unknown. Empty + utf8=true for UTF-8.
std::string CodeSetOf(UINT codePage, bool& utf8) {
  utf8 = false;
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_MACCP:
    case CP_THREAD_ACP: {
      std::string cs = win32_detail::AnsiCodeSet();
      utf8 = IsUtf8Name(cs);
      return utf8 ? std::string() : cs;
    }
    case CP_UTF8: utf8 = true; return {};
    case 936: return "GBK";
    case 54936: return "GB18030";
    case 950: return "BIG5";
    case 932: return "CP932";
    case 949: return "CP949";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    default: return {};
  }
}

bool IsValidScalar(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// How a byte that does not start a valid UTF-8 character is decoded.
enum class Invalid { kReplace, kFail, kEscape };

// Strict UTF-8 decoding: overlong forms, surrogates and values above
// U+10FFFF are invalid; each invalid byte becomes U+FFFD, fails the decoding,
// or becomes its escape U+DC80..U+DCFF (file names).
bool DecodeUtf8(const unsigned char* s, size_t n, Invalid invalid, std::wstring& out) {
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out += static_cast<wchar_t>(b);
      ++i;
      continue;
    }
    size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (s[i + k] & 0x3F);
    }
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (c < kMin[len] || !IsValidScalar(c))) ok = false;
    if (!ok) {
      if (invalid == Invalid::kFail) return false;
      out += invalid == Invalid::kEscape ? static_cast<wchar_t>(kEscapeBase | b) : kReplacement;
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(c);
    i += len;
  }
  return true;
}

void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Wide text may still carry UTF-16 pairs (text read from UTF-16 sources):
// a proper pair is one character; a lone surrogate is invalid.
bool EncodeUtf8(const wchar_t* s, size_t n, bool strict, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = static_cast<uint32_t>(s[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      uint32_t lo = static_cast<uint32_t>(s[i + 1]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (!IsValidScalar(c)) {
      if (strict) return false;
      c = kReplacement;
    }
    AppendUtf8(c, out);
  }
  return true;
}

// One iconv descriptor per direction and code set, kept per thread.
struct ConverterCache : std::map<std::string, iconv_t> {
  ~ConverterCache() {
    for (auto& entry : *this) iconv_close(entry.second);
  }
};

iconv_t Converter(const std::string& to, const std::string& from) {
  thread_local ConverterCache cache;
  std::string key = to + "<" + from;
  auto it = cache.find(key);
  if (it != cache.end()) {
    iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    return it->second;
  }
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) cache.emplace(key, cd);
  return cd;
}

// Decodes through iconv; an undecodable byte becomes U+FFFD unless `strict`.
bool DecodeIconv(const std::string& cs, const char* s, size_t n, bool strict, std::wstring& out,
                 bool& known) {
  iconv_t cd = Converter("WCHAR_T", cs);
  known = cd != reinterpret_cast<iconv_t>(-1);
  if (!known) return false;
  char* in = const_cast<char*>(s);
  size_t inLeft = n;
  wchar_t chunk[256];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(chunk);
    size_t outLeft = sizeof(chunk);
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk, (sizeof(chunk) - outLeft) / sizeof(wchar_t));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (cut-off sequence at the end).
    if (strict) return false;
    out += kReplacement;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

// Encodes through iconv; an unmappable character becomes the default char.
bool EncodeIconv(const std::string& cs, const wchar_t* s, size_t n, const std::string& defChar,
                 bool& usedDefault, std::string& out) {
  iconv_t cd = Converter(cs, "WCHAR_T");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(s));
  size_t inLeft = n * sizeof(wchar_t);
  char chunk[512];
  for (;;) {
    char* outPtr = chunk;
    size_t outLeft = sizeof(chunk);
    size_t r = iconv(cd, inLeft ? &in : nullptr, &inLeft, &outPtr, &outLeft);
    out.append(chunk, sizeof(chunk) - outLeft);
    if (r != static_cast<size_t>(-1)) {
      if (inLeft == 0) {
        // Flush any closing shift sequence.
        outPtr = chunk;
        outLeft = sizeof(chunk);
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(chunk, sizeof(chunk) - outLeft);
        break;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    out += defChar;
    usedDefault = true;
    in += sizeof(wchar_t);
    inLeft -= sizeof(wchar_t);
    if (inLeft == 0) break;
  }
  return true;
}

template <typename Ch>
int CopyOut(const std::basic_string<Ch>& text, Ch* dst, int capacity) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int needed = static_cast<int>(text.size());
  if (capacity == 0) return needed;
  if (needed > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, text.data(), text.size() * sizeof(Ch));
  return needed;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst,
                        int cchWideChar) {
  if (!src || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (!dst && cchWideChar != 0) ||
      (dst && cchWideChar > 0 && static_cast<const void*>(src) == static_cast<const void*>(dst))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = cbMultiByte == -1 ? std::strlen(src) + 1 : static_cast<size_t>(cbMultiByte);
  bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  bool utf8 = false;
  std::string cs = CodeSetOf(codePage, utf8);
  std::wstring text;
  bool ok;
  if (utf8) {
    ok = DecodeUtf8(reinterpret_cast<const unsigned char*>(src), n, strict ? Invalid::kFail : Invalid::kReplace,
                    text);
  } else {
    bool known = false;
    ok = !cs.empty() && DecodeIconv(cs, src, n, strict, text, known);
    if (!known) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  if (!ok) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return CopyOut(text, dst, cchWideChar);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst,
                        int cbMultiByte, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  if (!src || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (!dst && cbMultiByte != 0) ||
      (dst && cbMultiByte > 0 && static_cast<const void*>(src) == static_cast<const void*>(dst))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // As on Windows, UTF-8 by number takes no default character.
  if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = cchWideChar == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(cchWideChar);
  bool utf8 = false;
  std::string cs = CodeSetOf(codePage, utf8);
  std::string text;
  bool usedDefault = false;
  if (utf8) {
    if (!EncodeUtf8(src, n, (flags & WC_ERR_INVALID_CHARS) != 0, text)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    std::string def = defaultChar ? std::string(defaultChar, strnlen(defaultChar, 2)) : "?";
    if (cs.empty() || !EncodeIconv(cs, src, n, def, usedDefault, text)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  return CopyOut(text, dst, cbMultiByte);
}

UINT GetACP() {
  std::string cs = win32_detail::AnsiCodeSet();
  if (IsUtf8Name(cs)) return CP_UTF8;
  static const std::pair<const char*, UINT> kKnown[] = {
      {"GBK", 936},        {"GB2312", 936},     {"GB18030", 54936},   {"BIG5", 950},
      {"BIG5-HKSCS", 950}, {"SHIFT_JIS", 932},  {"EUC-JP", 20932},   {"EUC-KR", 949},
      {"CP1252", 1252},    {"ISO-8859-1", 28591}, {"ISO-8859-15", 28605}, {"KOI8-R", 20866},
  };
  for (const auto& [name, number] : kKnown)
    if (cs == name) return number;
  return CP_UTF8;
}

// File names are bytes. Bytes that are not UTF-8 keep their value as escapes,
// so every name the system hands over comes back as the very same bytes.
std::wstring NativePathToWide(const char* path) {
  std::wstring out;
  if (path) DecodeUtf8(reinterpret_cast<const unsigned char*>(path), std::strlen(path), Invalid::kEscape, out);
  return out;
}

// The exact inverse of NativePathToWide: wide text that it could not have
// produced (another lone surrogate, escapes that would spell a valid
// character, a value beyond U+10FFFF) names no file and is refused.
bool WidePathToNative(std::wstring_view path, std::string& out) {
  std::wstring chars;  // UTF-16 pairs joined, as text from UTF-16 sources may hold them
  chars.reserve(path.size());
  std::string bytes;
  for (size_t i = 0; i < path.size(); ++i) {
    uint32_t c = static_cast<uint32_t>(path[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size()) {
      const uint32_t lo = static_cast<uint32_t>(path[i + 1]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) bytes += static_cast<char>(c - kEscapeBase);
    else if (IsValidScalar(c)) AppendUtf8(c, bytes);
    else return false;
    chars += static_cast<wchar_t>(c);
  }
  std::wstring back;
  DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), Invalid::kEscape, back);
  if (back != chars) return false;
  out = std::move(bytes);
  return true;
}

std::string WidePathToNative(LPCWSTR path) {
  std::string out;
  if (path && !WidePathToNative(std::wstring_view(path), out)) SetLastError(ERROR_INVALID_NAME);
  return out;
}

std::wstring PathForText(std::wstring_view path) {
  std::wstring out;
  for (wchar_t c : path) {
    const uint32_t u = static_cast<uint32_t>(c);
    if (c == L'\\') {
      out += L"\\\\";
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      static const wchar_t kHex[] = L"0123456789ABCDEF";
      out += L"\\x";
      out += kHex[(u >> 4) & 0xF];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}
