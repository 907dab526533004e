/*
 * Parses layout attribute text: position lists, size keywords or numbers, and gravity words.
 * ParsePos splits its text on commas and hands each piece to ParsePosItem. ParsePosItem reads an
 * optional leading reference mark, an optional trailing percent sign and a number. The position
 * array and posCount change only if every item parses and there are exactly two or four of them.
 */
#include "soui/SLayout.h"

#include <cwchar>
#include <cwctype>
#include <string>

#include "soui/SAttrParse.h"

namespace SOUI {
namespace {

// Examples: "-10" gives ref Far with value 10, and "50%" gives Percent with value 50. "[%" fails,
// because a percent sign is only accepted while ref is still Near. A bare mark such as "|" yields
// Center with value 0.
bool ParsePosItem(std::wstring text, SPosItem& item) {
  text = Trim(text);
  if (text.empty()) return false;
  item = SPosItem();
  switch (text[0]) {
    case L'-': item.ref = SPosItem::Far; text.erase(0, 1); break;
    case L'[': item.ref = SPosItem::PrevFar; text.erase(0, 1); break;
    case L']': item.ref = SPosItem::PrevNear; text.erase(0, 1); break;
    case L'|': item.ref = SPosItem::Center; text.erase(0, 1); break;
    default: break;
  }
  if (!text.empty() && text.back() == L'%') {
    if (item.ref != SPosItem::Near) return false;
    item.ref = SPosItem::Percent;
    text.pop_back();
  }
  if (text.empty()) {
    item.value = 0;
    return true;
  }
  wchar_t* end = nullptr;
  item.value = static_cast<float>(std::wcstod(text.c_str(), &end));
  // wcstod must consume all remaining text, so "12px" fails because end stops at 'p'.
  return end && *end == 0;
}

}  // namespace

bool SLayoutParam::ParsePos(LPCWSTR value) {
  std::wstring all = value ? value : L"";
  SPosItem items[4];
  int n = 0;
  size_t start = 0;
  // The `<=` test lets a trailing comma produce one more, empty, part, which ParsePosItem rejects.
  // So "1,2," fails, and so does an empty or null value.
  while (start <= all.size()) {
    size_t comma = all.find(L',', start);
    std::wstring part = all.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
    // Testing n == 4 before parsing keeps a fifth item from being written past the end of items.
    if (n == 4 || !ParsePosItem(part, items[n])) return false;
    ++n;
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  if (n != 2 && n != 4) return false;
  for (int i = 0; i < n; ++i) pos[i] = items[i];
  posCount = n;
  return true;
}

// Keywords are matched without regard to case. Any number below SIZE_MATCH_PARENT collapses to
// SIZE_WRAP_CONTENT.
int SLayoutParam::ParseSizeItem(LPCWSTR text) {
  std::wstring t = Trim(text ? text : L"");
  if (EqualNoCase(t.c_str(), L"wrap") || EqualNoCase(t.c_str(), L"wrap_content")) return SIZE_WRAP_CONTENT;
  if (EqualNoCase(t.c_str(), L"full") || EqualNoCase(t.c_str(), L"match_parent")) return SIZE_MATCH_PARENT;
  int v = ParseInt(t.c_str());
  return v < SIZE_MATCH_PARENT ? SIZE_WRAP_CONTENT : v;
}

// Each pair of words maps to one gravity: "left" and "top" both mean start. Any other word gives
// Gravity_Unset.
int ParseGravity(LPCWSTR value) {
  if (EqualNoCase(value, L"center") || EqualNoCase(value, L"middle")) return Gravity_Center;
  if (EqualNoCase(value, L"right") || EqualNoCase(value, L"bottom")) return Gravity_End;
  if (EqualNoCase(value, L"left") || EqualNoCase(value, L"top")) return Gravity_Start;
  return Gravity_Unset;
}

}  // namespace SOUI
