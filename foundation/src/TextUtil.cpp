/*
 * String helpers for trimming, splitting, replacing and changing case in wide text. The narrow
 * overloads convert to wide text through the ANSI code page, call the wide version and convert
 * back. Case change works in place on a copy, through the Windows CharLowerBuff and CharUpperBuff
 * functions.
 */
#include "foundation/TextUtil.h"

#include "foundation/TextConvert.h"
#include "win32/chars.h"

std::wstring TrimChars(const std::wstring& text, const std::wstring& set) {
  if (text.empty() || set.empty()) return text;
  size_t b = text.find_first_not_of(set);
  // Every character is in the set, so the result is empty.
  if (b == std::wstring::npos) return {};
  size_t e = text.find_last_not_of(set);
  return text.substr(b, e - b + 1);
}

std::wstring TrimBlank(const std::wstring& text) {
  if (text.empty()) return text;
  // The four passes run in this order, one character kind each: for " \t x" the space pass leaves
  // "\t x" and the tab pass leaves " x".
  std::wstring t = TrimChars(text, L" ");
  t = TrimChars(t, L"\t");
  t = TrimChars(t, L"\r");
  return TrimChars(t, L"\n");
}

std::string TrimChars(const std::string& text, const std::string& set) {
  // The round trip through wide text cuts narrow text at its first zero byte.
  return WideByte2Acsi(TrimChars(Acsi2WideByte(text), Acsi2WideByte(set)));
}

std::string TrimBlank(const std::string& text) { return WideByte2Acsi(TrimBlank(Acsi2WideByte(text))); }

void SplitString(std::vector<std::wstring>& parts, const std::wstring& text, const std::wstring& delimiter,
                 bool trimParts) {
  // Empty parts between adjacent delimiters are kept; with trimming, a part made only of blanks
  // becomes an empty string.
  auto add = [&](std::wstring part) { parts.push_back(trimParts ? TrimBlank(part) : part); };
  // With no delimiter the whole text is one part, and empty text adds none.
  if (delimiter.empty()) {
    if (!text.empty()) add(text);
    return;
  }
  size_t start = 0;
  // For "a,,b" split on "," this adds "a" and then "", and leaves start at 3 for "b".
  for (size_t p; (p = text.find(delimiter, start)) != std::wstring::npos; start = p + delimiter.size())
    add(text.substr(start, p - start));
  // A trailing delimiter adds no empty last part: "a," gives only "a".
  if (start < text.size()) add(text.substr(start));
}

std::wstring ReplaceFirst(const std::wstring& text, const std::wstring& pattern, const std::wstring& replacement) {
  if (text.empty() || pattern.empty()) return text;
  size_t p = text.find(pattern);
  if (p == std::wstring::npos) return text;
  std::wstring out = text;
  out.replace(p, pattern.size(), replacement);
  return out;
}

std::wstring& ReplaceAll(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement) {
  if (pattern.empty()) return text;
  // The bound ends the search once the rest of the text is shorter than the pattern.
  for (size_t pos = 0; pos + pattern.size() <= text.size();) {
    size_t p = text.find(pattern, pos);
    if (p == std::wstring::npos) break;
    text.replace(p, pattern.size(), replacement);
    // The search resumes after the inserted text, so a replacement holding the pattern is not
    // replaced again: "a" to "aa" in "aa" gives "aaaa".
    pos = p + replacement.size();
  }
  return text;
}

std::wstring& ReplaceAllRescan(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement) {
  // When the replacement holds the pattern, rescanning would keep finding matches, so the text is
  // returned unchanged.
  if (pattern.empty() || replacement.find(pattern) != std::wstring::npos) return text;
  // Only a shrinking replacement is sure to run out of occurrences
  // ("ab" -> "bbaa" in "aab" forms a new one every time).
  if (replacement.size() >= pattern.size()) return ReplaceAll(text, pattern, replacement);
  // Each search starts from the beginning, so a match formed by a replacement is replaced too:
  // "ab" to "b" turns "aab" into "ab" and then into "b".
  for (size_t p; (p = text.find(pattern)) != std::wstring::npos;) text.replace(p, pattern.size(), replacement);
  return text;
}

std::wstring ChangeCase(const std::wstring& text, bool toLower) {
  std::wstring out = text;
  if (!out.empty()) {
    // The length is passed explicitly, so the whole buffer is converted in place.
    if (toLower) CharLowerBuffW(out.data(), static_cast<DWORD>(out.size()));
    else CharUpperBuffW(out.data(), static_cast<DWORD>(out.size()));
  }
  return out;
}

std::string ChangeCase(const std::string& text, bool toLower) {
  std::string out = text;
  if (!out.empty()) {
    if (toLower) CharLowerBuffA(out.data(), static_cast<DWORD>(out.size()));
    else CharUpperBuffA(out.data(), static_cast<DWORD>(out.size()));
  }
  return out;
}
