/*
 * Converts between wide text and a code page in two passes over WideCharToMultiByte or
 * MultiByteToWideChar: the first measures, the second fills a buffer of that size. Empty input
 * gives empty output and true; on failure out keeps its old value, and the string-returning
 * overloads give an empty string.
 */
#include "win32/text_convert.h"

#include "win32/codepage.h"

bool WideToCodePage(UINT codePage, std::wstring_view text, std::string& out) {
  if (text.empty()) {
    out.clear();
    return true;
  }
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  std::string converted(static_cast<size_t>(size), '\0');
  // A second pass that writes a different count is treated as failure.
  if (WideCharToMultiByte(codePage, 0, text.data(), length, converted.data(), size, nullptr, nullptr) != size)
    return false;
  out = std::move(converted);
  return true;
}

bool CodePageToWide(UINT codePage, std::string_view text, std::wstring& out) {
  if (text.empty()) {
    out.clear();
    return true;
  }
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return false;
  std::wstring converted(static_cast<size_t>(size), L'\0');
  if (MultiByteToWideChar(codePage, 0, text.data(), length, converted.data(), size) != size) return false;
  out = std::move(converted);
  return true;
}

std::string WideToCodePage(UINT codePage, std::wstring_view text) {
  std::string out;
  WideToCodePage(codePage, text, out);
  return out;
}

std::wstring CodePageToWide(UINT codePage, std::string_view text) {
  std::wstring out;
  CodePageToWide(codePage, text, out);
  return out;
}
