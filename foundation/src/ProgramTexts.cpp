/*
 * Text helpers for in-place quote and case changes, clock and date strings, and fitting an image
 * into a 395 by 295 preview box. Times are read in UTC, with eight hours added where UTC+8 text is
 * asked for.
 */
#include "foundation/ProgramTexts.h"

#include <ctime>
#include <cwchar>

using SOUI::SStringW;

namespace {

const double kPreviewWidth = 395, kPreviewHeight = 295;

// The tens and the units of a count, as "%d%d" writes them.
SStringW TwoDigits(int value) {
  // 7 gives 07, and 123 gives 123 (12, then 3).
  SStringW s;
  s.Format(L"%d%d", value / 10, value % 10);
  return s;
}

struct tm UtcAt(time_t when) {
  struct tm t;
  gmtime_r(&when, &t);
  return t;
}

}  // namespace

// Cuts at the last quotation mark, then drops one leading mark, so "ab"c becomes ab. Returns false
// on null, empty text, no quotation mark, or nothing left.
bool StripQuotes(wchar_t* text) {
  if (!text || !*text) return false;
  wchar_t* last = std::wcsrchr(text, L'"');
  if (!last) return false;
  *last = L'\0';
  // Only a leading quotation mark is dropped: abc" keeps its first letter.
  if (text[0] == L'"') std::wmemmove(text, text + 1, std::wcslen(text + 1) + 1);
  return text[0] != L'\0';
}

void ToUpperAscii(wchar_t* text) {
  for (; text && *text; ++text)
    if (*text >= L'a' && *text <= L'z') *text = static_cast<wchar_t>(*text - L'a' + L'A');
}

void ToLowerAscii(wchar_t* text) {
  for (; text && *text; ++text)
    if (*text >= L'A' && *text <= L'Z') *text = static_cast<wchar_t>(*text - L'A' + L'a');
}

// Splits a count into hours, minutes and seconds: 3725 gives 01:02:05, or 01 : 02 : 05 when
// spaced. A negative count gives a fixed text.
SStringW FormatSeconds(int32_t seconds, bool spaced) {
  if (seconds < 0) return L"未知";
  const wchar_t* sep = spaced ? L" : " : L":";
  return TwoDigits(seconds / 3600) + sep + TwoDigits(seconds % 3600 / 60) + sep + TwoDigits(seconds % 60);
}

// Packs the two-digit year, month, day, hour, minute and second as decimal digits yymmddHHMMSS, so
// a later time within the century gives a larger number.
uint64_t GetTimeStampNumber() {
  struct tm t = UtcAt(std::time(nullptr));
  return static_cast<uint64_t>(t.tm_year % 100) * 10000000000ULL + static_cast<uint64_t>(t.tm_mon + 1) * 100000000ULL +
         static_cast<uint64_t>(t.tm_mday) * 1000000ULL + static_cast<uint64_t>(t.tm_hour) * 10000ULL +
         static_cast<uint64_t>(t.tm_min) * 100ULL + static_cast<uint64_t>(t.tm_sec);
}

SStringW FormatUtcPlus8Time() { return FormatUtcPlus8Time(static_cast<int64_t>(std::time(nullptr))); }

SStringW FormatUtcPlus8Time(int64_t utcSeconds) {
  // Eight hours later in UTC is the UTC+8 wall clock, the day carried along.
  struct tm t = UtcAt(static_cast<time_t>(utcSeconds + 8 * 3600));
  SStringW s;
  s.Format(L"%04d-%02d-%02d-%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return s;
}

SStringW FormatDateText() {
  struct tm t = UtcAt(std::time(nullptr));
  SStringW s;
  s.Format(L"%04d / %02d / %02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return s;
}

// Scales width and height in place, keeping their ratio, so the image fits the preview box; an
// image smaller than the box on both sides is left as it is. For example, 800 by 600 gets height
// 295 and width 393.3, which fits.
void FitPreviewSize(double& width, double& height) {
  double w = width, h = height;
  bool byWidth = false;
  if (h >= kPreviewHeight) {
    double fitted = kPreviewHeight * w / h;
    if (fitted <= kPreviewWidth) {
      width = fitted;
      height = kPreviewHeight;
      return;
    }
    byWidth = true;
  } else if (w >= kPreviewWidth) {
    byWidth = true;
  }
  if (!byWidth) return;
  double fitted = h * kPreviewWidth / w;
  if (fitted >= kPreviewHeight) {
    width = kPreviewHeight * w / h;
    height = kPreviewHeight;
  } else {
    width = kPreviewWidth;
    height = fitted;
  }
}
