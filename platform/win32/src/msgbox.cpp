/*
 * Routes MessageBoxW to a scripted answer queue first, then to an installed implementation, and
 * otherwise to a line on stderr that returns the default button. SetMessageBoxScript loads answers
 * and clears the call log. Each scripted MessageBoxW records its text, caption and type, which
 * TakeMessageBoxCalls hands back. TakeScriptedAnswer consumes answers without logging. One mutex
 * guards the answers and the log, while the implementation and the set flag are atomics.
 */
#include "win32/msgbox.h"
#include "win32/win32_testing.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "win32/codepage.h"
#include "win32/text_convert.h"

namespace {

std::atomic<MessageBoxImpl> g_impl{nullptr};
std::mutex g_scriptMutex;
std::deque<int> g_answers;
std::vector<MessageBoxCall> g_calls;
std::atomic<bool> g_scriptSet{false};

bool NextAnswer(int& answer) {
  if (g_answers.empty()) return false;
  answer = g_answers.front();
  g_answers.pop_front();
  return true;
}

bool TakeScripted(LPCWSTR text, LPCWSTR caption, UINT type, int& answer) {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  if (!NextAnswer(answer)) return false;
  g_calls.push_back({text ? text : L"", caption ? caption : L"", type});
  return true;
}

// MB_DEFBUTTON2 picks the second button, so MB_YESNO|MB_DEFBUTTON2 yields IDNO. Unlisted types,
// MB_OK among them, yield IDOK.
int DefaultButton(UINT type) {
  bool second = (type & MB_DEFBUTTON2) != 0;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO: return second ? IDNO : IDYES;
    case MB_YESNOCANCEL: return second ? IDNO : IDYES;
    case MB_RETRYCANCEL: return second ? IDCANCEL : IDRETRY;
    case MB_ABORTRETRYIGNORE: return second ? IDRETRY : IDABORT;
    default: return IDOK;
  }
}

}  // namespace

int MessageBoxToStderr(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  std::string line = "[" + WideToCodePage(CP_ACP, caption ? caption : L"") + "] " +
                     WideToCodePage(CP_ACP, text ? text : L"") + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return DefaultButton(type);
}

MessageBoxImpl SetMessageBoxImpl(MessageBoxImpl impl) { return g_impl.exchange(impl); }

void SetMessageBoxScript(std::vector<int> answers) {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  g_answers.assign(answers.begin(), answers.end());
  g_calls.clear();
  g_scriptSet = true;
}

bool MessageBoxScriptIsSet() { return g_scriptSet; }

bool TakeScriptedAnswer(int& answer) {
  if (!g_scriptSet) return false;
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  return NextAnswer(answer);
}

std::vector<MessageBoxCall> TakeMessageBoxCalls() {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  return std::move(g_calls);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  int answer = 0;
  // A scripted answer takes precedence over an installed implementation until the queue runs out.
  if (TakeScripted(text, caption, type, answer)) return answer;
  MessageBoxImpl impl = g_impl.load();
  return impl ? impl(owner, text, caption, type) : MessageBoxToStderr(owner, text, caption, type);
}
