// The converter front end's argument vector and the pre-scan that picks the
// input, the output and the model folder out of it.
#pragma once

#include <array>
#include <string>

// Entry 0 is the program path (never read); entries 1 to 10 are switches and
// their values, e.g. "-i", source, "-o", output, "--model-dir", folder,
// "--noise-level", "1", "--scale-ratio", "2.000000".
constexpr size_t kConverterArgCount = 11;
using ConverterArgv = std::array<std::wstring, kConverterArgCount>;

enum class ConverterListing { None, Processors, Formats };

struct ConverterArguments {
  std::wstring input;
  std::wstring output = L"auto";
  std::wstring modelDir;
  ConverterListing listing = ConverterListing::None;
};

// Compares entries 1 to 10 with the known switches; a value switch takes the
// next entry (the value is itself compared next), a later switch overrides an
// earlier one, and a listing switch ends the scan at once.
ConverterArguments PreScanArguments(const ConverterArgv& argv, const std::wstring& modelDir);
