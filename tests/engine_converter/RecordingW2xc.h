// A scripted stand-in for the converter library that records every call.
#pragma once

#include <string>
#include <vector>

#include "w2xc/w2xconv.h"

namespace recording_w2xc {

struct Script {
  std::vector<W2XConvProcessor> processors{{W2XCONV_PROC_HOST, W2XCONV_PROC_HOST_AVX, 0, 8, "Test CPU"}};
  bool initFails = false;
  int loadResult = 0;
  int convertResult = 0;  // every w2xconv_convert_file returns this
  std::wstring failingSource;  // when set, only a source ending in it fails, with 1
  bool writeOutput = false;  // create the destination file on success
  std::string errorText = "scripted failure";
  int writeErrno = 0;  // what w2xconv_last_write_errno says (not recorded as a call)
  int tta = 0;
  double flops = 4e9;
  double filterSeconds = 0.5;
};

struct Call {
  std::string name;              // e.g. "init_with_tta"
  std::vector<long long> ints;   // integer arguments in order
  std::vector<double> reals;     // floating-point arguments
  std::vector<std::wstring> texts;  // wide texts in order
  std::vector<int> writeParams;  // the six write parameters, when passed
};

// Clears the calls and sets the script for the next run.
void Reset(const Script& script = Script());
const std::vector<Call>& Calls();
std::vector<std::string> CallNames();
// Handles made minus handles released; texts handed out minus texts freed.
int LiveHandles();
int LiveTexts();

}  // namespace recording_w2xc
