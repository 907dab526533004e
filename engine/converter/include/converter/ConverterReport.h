// The progress lines a conversion run prints.
#pragma once

#include <string>

// "1D 1h 1m " style prefix of a duration (zero parts left out); the seconds
// that remain, with their fraction, go to *seconds.
std::string DurationUnits(double value, double* seconds);

// "Done, took: ...s total, ETA: ...s, file: ...s avg: ...s\n"
std::string TimingLine(double total, double remaining, double fileTime, double average);

struct RunSummary {
  int processed = 0;
  int logLevel = 0;
  double total = 0;
  double filterSeconds = 0;
  int skipped = 0;
  int errored = 0;
  double gigaOperations = 0;
};

// "Finished processing N files..." with the GFLOPS figures.
std::string SummaryLine(const RunSummary& summary);
