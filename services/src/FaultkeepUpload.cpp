#include "services/FaultkeepUpload.h"

#include <memory>
#include <string>

#include "foundation/TextConvert.h"
#include "services/CrashReportForm.h"
#include "services/CurlHttpPost.h"
#include "services/LogServer.h"
#include "win32/msgbox.h"

namespace {

// A message box of ANSI texts, as the server's answer is shown.
void ShowAnsiBox(const std::string& text, const std::string& caption) {
  MessageBoxW(nullptr, Acsi2WideByte(text).c_str(), Acsi2WideByte(caption).c_str(), MB_OK);
}

}  // namespace

int CBLLFaultkeepUpload::OnCrash(int32_t, const char* crashText) {
  if (m_calls > 0) return 1;
  ++m_calls;
  std::map<std::string, std::string> form = CrashReportForm(crashText);
  LogServerSettings server = ReadLogServerSettings();
  auto request = std::make_unique<CCurlHttpPost>(server.url, std::string(), server.connectTimeoutMs,
                                                 server.totalTimeoutMs, false);
  request->setFormBody(CrashReportBody(form));
  request->setBodyLimit(kLogServerAnswerLimit);
  bool sent = request->run();
  // A redirect or an error page is no answer of the log server.
  long status = sent ? request->getResponseCode() : 0;
  if (sent && (status < 200 || status > 299)) {
    request->setLastError(L"http status %ld,%s", status, L"CBLLFaultkeepUpload::OnCrash");
    sent = false;
  }
  if (sent) {
    std::string answer = request->getBody();  // up to its first zero byte
    ShowAnsiBox(Utf82Acsi(answer), WideByte2Acsi(std::wstring(L"提示")));
  } else {
    MessageBoxW(nullptr, request->GetLastError(), L"错误", MB_OK);
  }
  return 1;
}
