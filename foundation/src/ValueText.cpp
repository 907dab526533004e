/*
 * Turns numbers into text: a process-wide counter that gives each call its own id, and byte counts
 * scaled to B, KB, MB or GB.
 */
#include "foundation/ValueText.h"

#include <atomic>

using SOUI::SStringW;

SStringW GetNextIdText() {
  static std::atomic<int32_t> counter{0};
  SStringW text;
  text.Format(L"%d", counter.fetch_add(1));
  return text;
}

bool FormatFileSize(SStringW& out, int64_t size) {
  static const wchar_t* const kUnits[4] = {L"B", L"KB", L"MB", L"GB"};
  if (size < 0) return false;
  double x = static_cast<double>(size);
  int unit = 0;
  while (x >= 1024.0 && unit < 3) {
    x *= 1.0 / 1024.0;
    ++unit;
  }
  out.Format(L"%.2f %s", x, kUnits[unit]);
  // True from 2 MB up: 3145728 bytes give "3.00 MB" and true, and every size of 1 GB or more gives
  // true.
  return unit == 3 || (unit == 2 && x >= 2.0);
}
