// The values one converter run works with. Kept apart from the option table
// so that the run itself compiles without the command-line parser.
#pragma once

#include <array>
#include <string>

#include "converter/ConverterArguments.h"

class ConverterOptionTable;

// The values a run works with, from the option table and the pre-scan.
struct ConverterSettings {
  std::wstring input;
  std::wstring output;       // with a '/' appended for a folder input
  std::wstring modelDir;
  bool inputIsFolder = false;
  std::wstring originPath;   // input made absolute, no trailing separator
  int gpuMode = 1;
  int logLevel = 3;
  int processor = -1;
  int jobs = 0;
  bool tta = false;
  bool recursive = false;
  bool resume = false;
  int noiseLevel = 0;
  double scaleRatio = 1.0;
  int blockSize = 0;
  std::array<int, 6> writeParams{};
  std::wstring outputFormat;
  int mode = 0;
  int namingFlags = 0;
};

// Reads the table's values and the pre-scan of the input.
ConverterSettings ComputeSettings(ConverterOptionTable& table, const ConverterArguments& args);
