// Trimming, splitting, replacing and case changes of text.
#pragma once

#include <string>
#include <vector>

// Removes characters of `set` from both ends; unchanged when either is empty.
std::wstring TrimChars(const std::wstring& text, const std::wstring& set);
// TrimChars with " ", then "\t", then "\r", then "\n", one pass each.
std::wstring TrimBlank(const std::wstring& text);
// Narrow forms work through the ANSI code page.
std::string TrimChars(const std::string& text, const std::string& set);
std::string TrimBlank(const std::string& text);

// Appends the parts between delimiters (empty ones too, but no trailing
// empty part). A delimiter of several characters is matched as a whole.
void SplitString(std::vector<std::wstring>& parts, const std::wstring& text, const std::wstring& delimiter,
                 bool trimParts);

std::wstring ReplaceFirst(const std::wstring& text, const std::wstring& pattern, const std::wstring& replacement);
// Replaces every occurrence left to right; replaced text is not searched
// again. An empty pattern changes nothing.
std::wstring& ReplaceAll(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement);
// Replaces until the pattern no longer occurs, including occurrences that
// replacements form. Changes nothing when the pattern is empty or the
// replacement contains it (that would never end). A replacement as long as
// the pattern or longer may keep forming occurrences: then each occurrence
// is replaced once, as ReplaceAll does.
std::wstring& ReplaceAllRescan(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement);

std::wstring ChangeCase(const std::wstring& text, bool toLower);
std::string ChangeCase(const std::string& text, bool toLower);
