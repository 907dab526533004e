#include "services/DownloadFileName.h"

#include "foundation/RegEx.h"
#include "foundation/TextConvert.h"
#include "foundation/UrlUtil.h"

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

// The name, or nothing for one that names no file.
std::wstring AcceptedName(std::wstring name) {
  if (name.empty() || name == L"." || name == L"..") return {};
  return name;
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
