/*
 * Turns a crash text into a crash-report form body: CrashReportForm gathers the product version,
 * machine code and user id beside the text, all as UTF-8, and CrashReportBody escapes every value
 * before joining the fields.
 */
#include "services/CrashReportForm.h"

#include "foundation/TextConvert.h"
#include "foundation/UrlUtil.h"
#include "vendor/AccountModule.h"

std::map<std::string, std::string> CrashReportForm(const char* crashText) {
  AccountModule* account = AccountModule::Instance();
  std::wstring version = account->GetProduct()->GetVersionInfo();
  std::wstring machine = account->GetProduct()->GetMachineCode();
  std::wstring user = account->GetUser()->GetUserId();
  // A null crash text gives an empty "exception" field.
  return {
      {"exception", Acsi2Utf8(std::string(crashText ? crashText : ""))},
      {"mcode", Unicode2Utf8(machine)},
      {"uid", Unicode2Utf8(user)},
      {"vform", Unicode2Utf8(version)},
  };
}

// Only '%', '&', '+' and '=' are escaped, so "a=b&c" becomes "a%3Db%26c"; spaces and all other
// bytes pass unchanged.
std::string EscapeFormValue(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '%': out += "%25"; break;
      case '&': out += "%26"; break;
      case '+': out += "%2B"; break;
      case '=': out += "%3D"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string CrashReportBody(const std::map<std::string, std::string>& form) {
  std::map<std::string, std::string> escaped;
  for (const auto& [key, value] : form) escaped[key] = EscapeFormValue(value);
  return BuildQueryString(escaped, false);
}
