// The crash observer: posts one crash report per process to the log server
// and shows the server's answer (or the failure) in a system message box.
// Only a 2xx answer of at most kLogServerAnswerLimit bytes counts as the
// server's answer; anything else is shown as a failure.
// It runs on the crash module's reporting thread and touches no window of
// the program.
#pragma once

#include <cstdint>

#include "vendor/Faultkeeper.h"

class CBLLFaultkeepUpload : public CFaultkeepObserverBase {
 public:
  // Returns 1 in every case; only the first call sends a report.
  int OnCrash(int32_t reserved, const char* crashText) override;
  virtual ~CBLLFaultkeepUpload() = default;

 private:
  int32_t m_calls = 0;
};
