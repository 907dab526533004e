// Small text and time formats of the program: quotes, ASCII case, durations,
// time stamps and the preview size.
#pragma once

#include <cstdint>

#include "soui/SString.h"

// Cuts at the last double quotation mark and drops a leading one; false for
// an empty text, a text without quotation marks (unchanged) or an empty result.
bool StripQuotes(wchar_t* text);
void ToUpperAscii(wchar_t* text);
void ToLowerAscii(wchar_t* text);
// "hh:mm:ss" (" : " when spaced); "未知" for a negative value.
SOUI::SStringW FormatSeconds(int32_t seconds, bool spaced);
uint64_t GetTimeStampNumber();  // UTC as YYMMDDhhmmss
// "YYYY-MM-DD-hh-mm-ss" of the time in UTC+8, the date following the hour.
SOUI::SStringW FormatUtcPlus8Time();
SOUI::SStringW FormatUtcPlus8Time(int64_t utcSeconds);  // of a given moment
SOUI::SStringW FormatDateText();  // "YYYY / MM / DD" of the UTC date
// Fits the size into 395 x 295 keeping its ratio; sizes inside stay.
void FitPreviewSize(double& width, double& height);
