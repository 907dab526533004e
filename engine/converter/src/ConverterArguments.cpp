/*
 * Scans the fixed argument vector once for the input, the output, the model folder and the listing
 * switches, before any option parsing.
 */
#include "converter/ConverterArguments.h"

ConverterArguments PreScanArguments(const ConverterArgv& argv, const std::wstring& modelDir) {
  ConverterArguments args;
  args.modelDir = modelDir;
  const size_t last = kConverterArgCount - 1;
  auto takeNext = [&](size_t i, std::wstring& target) {
    // Entry 10 has no successor, so a value switch there leaves its target unchanged. For example,
    // "-o" as the last entry keeps output at "auto".
    if (i + 1 <= last) target = argv[i + 1];
  };
  // Values are compared as well, so an input literally named "-o" is taken as a switch.
  for (size_t i = 1; i <= last; ++i) {
    const std::wstring& entry = argv[i];
    if (entry == L"-i" || entry == L"--input") {
      takeNext(i, args.input);
    } else if (entry == L"-o" || entry == L"--output") {
      takeNext(i, args.output);
    } else if (entry == L"--model-dir") {
      takeNext(i, args.modelDir);
    } else if (entry == L"-l" || entry == L"--list-processor") {
      args.listing = ConverterListing::Processors;
      break;
    } else if (entry == L"--list-opencv-formats" || entry == L"--list-supported-formats") {
      args.listing = ConverterListing::Formats;
      break;
    }
  }
  return args;
}
