#include "services/DownloadFileName.h"

#include <climits>

#include "foundation/RegEx.h"
#include "foundation/TextConvert.h"
#include "foundation/UrlUtil.h"
#include "win32/files.h"
#include "win32/paths.h"

namespace {

// The value runs to the end of a quoted text or to a blank or ";"; the match
// stays within one header line.
const char kDispositionPattern[] = R"((?i)Content-Disposition:[^\r\n]+?filename=("[^"\r\n]*"?|[^\s;]+))";

// Addresses this long give no name.
constexpr size_t kMaxUrlName = 260;

// The text after the last separator. A backslash is cut too: a name meant
// as a path on another system must not stay one long name with ".." in it.
std::wstring LastElement(const std::wstring& path) {
  size_t cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Controls, and the separators and direction controls that break a line
// or reorder what follows ("evil<U+202E>txt.exe" shows as "evilexe.txt").
bool IsControl(wchar_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

size_t Utf8Size(const std::wstring& text) { return Unicode2Utf8(text).size(); }

// The longest start of text, whole characters, of at most bytes in UTF-8.
std::wstring Utf8Prefix(const std::wstring& text, size_t bytes) {
  size_t used = 0, count = 0;
  for (wchar_t c : text) {
    size_t size = Utf8Size(std::wstring(1, c));
    if (used + size > bytes) break;
    used += size;
    ++count;
  }
  return text.substr(0, count);
}

// A name the file system would refuse as too long, shortened; the extension
// stays when some of the rest still fits before it.
std::wstring ShortenedName(const std::wstring& name) {
  if (Utf8Size(name) <= kMaxDownloadNameBytes) return name;
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) {
    const std::wstring ext = name.substr(dot);
    size_t extSize = Utf8Size(ext);
    if (extSize < kMaxDownloadNameBytes) {
      std::wstring stem = Utf8Prefix(name.substr(0, dot), kMaxDownloadNameBytes - extSize);
      if (!stem.empty()) return stem + ext;
    }
  }
  return Utf8Prefix(name, kMaxDownloadNameBytes);
}

// The name, or nothing for one that names no file. Control characters
// would reach terminals and file lists as they are, a leading dot would
// hide the file, and a name too long could not be created.
std::wstring AcceptedName(std::wstring name) {
  if (name.empty() || name == L"." || name == L"..") return {};
  for (wchar_t& c : name)
    if (IsControl(c)) c = L'_';
  if (name.front() == L'.') name.front() = L'_';
  return ShortenedName(name);
}

bool Taken(const std::wstring& path, const std::wstring& partSuffix) {
  return PathFileExistsW(path.c_str()) || PathFileExistsW((path + partSuffix).c_str());
}

}  // namespace

std::wstring FileNameFromDisposition(const std::string& headers) {
  CRegExA regex;
  std::string value = regex.fetchGroup(kDispositionPattern, headers, 1, "");
  std::wstring name = Utf82Unicode(value);
  while (!name.empty() && name.back() == L';') name.pop_back();
  if (!name.empty() && name.front() == L'"') name.erase(0, 1);
  if (!name.empty() && name.back() == L'"') name.pop_back();
  return AcceptedName(LastElement(name));
}

std::wstring FileNameFromUrl(const std::string& url) {
  std::wstring decoded = Utf82Unicode(UrlDecode(UrlNormalize(url)));
  if (decoded.size() >= kMaxUrlName) return {};
  return AcceptedName(LastElement(decoded));
}

bool FullLocalPath(const std::wstring& path, std::wstring& full) {
  if (path.empty()) return false;
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring buffer(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, buffer.data(), nullptr);
  if (length == 0 || length >= size) return false;
  buffer.resize(length);
  full = buffer;
  return true;
}

std::wstring UniqueDownloadPath(const std::wstring& path, const std::wstring& partSuffix) {
  if (!Taken(path, partSuffix)) return path;
  size_t slash = path.rfind(L'/');
  size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || dot <= nameStart) dot = path.size();
  const std::wstring stem = path.substr(0, dot), ext = path.substr(dot);
  std::wstring candidate;
  for (int number = 0;; ++number) {
    candidate = stem + L"(" + std::to_wstring(number) + L")" + ext;
    if (!Taken(candidate, partSuffix) || number == INT_MAX) return candidate;
  }
}
