/*
 * Reads the log server address and two timeouts from the account configuration. A timeout that is
 * missing, not wholly decimal, or outside 1..INT32_MAX falls back to its default. For example,
 * "1500" gives 1500, while "15s" or "0" give the default.
 */
#include "services/LogServer.h"

#include <cwchar>

#include "foundation/TextConvert.h"
#include "vendor/AccountModule.h"

namespace {

int32_t PositiveMs(const wchar_t* text, int32_t fallback) {
  if (!text || !*text) return fallback;
  wchar_t* end = nullptr;
  long value = std::wcstol(text, &end, 10);
  if (*end != L'\0' || value <= 0 || value > INT32_MAX) return fallback;
  return static_cast<int32_t>(value);
}

}  // namespace

LogServerSettings ReadLogServerSettings() {
  AccountConfig* config = AccountModule::Instance()->GetConfig();
  LogServerSettings settings;
  settings.url = Unicode2Utf8(std::wstring(config->GetValue(L"LogServer")));
  settings.connectTimeoutMs = PositiveMs(config->GetValue(L"LogConnectTimeoutMs"), kLogServerConnectTimeoutMs);
  settings.totalTimeoutMs = PositiveMs(config->GetValue(L"LogTotalTimeoutMs"), kLogServerTotalTimeoutMs);
  return settings;
}
