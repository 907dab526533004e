/*
 * Formats the timing and summary lines a conversion run prints, with all numbers formatted in the
 * "C" locale through FormatClassic.
 */
#include "converter/ConverterReport.h"

#include "converter/ConverterText.h"

std::string DurationUnits(double value, double* seconds) {
  // Each unit is truncated through long long. For example, 90061.5 seconds gives 1 day and a rest
  // of 3661.5, then 1 hour and a rest of 61.5, then 1 minute, leaving 1.5 seconds and the text "1D
  // 1h 1m ".
  const int days = static_cast<int>(static_cast<long long>(value) / 86400);
  double rest = value - days * 86400.0;
  const int hours = static_cast<int>(static_cast<long long>(rest) / 3600);
  rest -= hours * 3600.0;
  const int minutes = static_cast<int>(static_cast<long long>(rest) / 60);
  *seconds = rest - minutes * 60.0;

  std::string text;
  if (days != 0) text += FormatClassic("%dD ", days);
  if (hours != 0) text += FormatClassic("%dh ", hours);
  if (minutes != 0) text += FormatClassic("%dm ", minutes);
  return text;
}

std::string TimingLine(double total, double remaining, double fileTime, double average) {
  double totalSeconds = 0;
  double remainingSeconds = 0;
  std::string line = "Done, took: " + DurationUnits(total, &totalSeconds);
  // The leftover seconds follow the unit prefix, giving, for example, "1D 1h 1m 1.500s total, ".
  line += FormatClassic("%.3lfs total, ", totalSeconds);
  line += "ETA: " + DurationUnits(remaining, &remainingSeconds);
  line += FormatClassic("%.3lfs, file: %.3fs avg: %.3fs\n", remainingSeconds, fileTime, average);
  return line;
}

std::string SummaryLine(const RunSummary& s) {
  // No time taken (no file converted) is no rate at all, not a division by zero.
  const auto rate = [&](double seconds) { return seconds > 0 ? s.gigaOperations / seconds : 0.0; };
  // At log level 2 or higher the timings start a new line after "Took: "; lower levels keep them
  // on the same line.
  return FormatClassic(
      "Finished processing %d files%s%.3fs total, filter: %.3fs; %d files skipped, %d files "
      "errored. [GFLOPS: %.2f, GFLOPS-Filter: %.2f]\n",
      s.processed, s.logLevel >= 2 ? "\nTook: " : ", took: ", s.total, s.filterSeconds, s.skipped,
      s.errored, rate(s.total), rate(s.filterSeconds));
}
