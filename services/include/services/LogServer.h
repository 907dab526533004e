// Where crash reports go and how long one may take. A crashed process waits
// for its report, so a dead or silent server must not hold it for long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int32_t kLogServerConnectTimeoutMs = 5000;
constexpr int32_t kLogServerTotalTimeoutMs = 10000;
// The log server answers with a short text that is shown in a message box;
// a longer answer is no answer of the log server.
constexpr size_t kLogServerAnswerLimit = 4096;

struct LogServerSettings {
  std::string url;  // UTF-8; its path is "DoLoadLog.php"
  int32_t connectTimeoutMs = kLogServerConnectTimeoutMs;
  int32_t totalTimeoutMs = kLogServerTotalTimeoutMs;
};

// From the account module's settings: "LogServer", and "LogConnectTimeoutMs"
// and "LogTotalTimeoutMs" (a value that is not a positive number keeps the
// default above).
LogServerSettings ReadLogServerSettings();
