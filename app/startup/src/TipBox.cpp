#include "app/TipBox.h"

#include <deque>
#include <mutex>

#include "win32/msgbox.h"

namespace {

std::mutex g_mutex;
std::deque<int> g_answers;
std::vector<TipBoxRequest> g_calls;

}  // namespace

int RunTipBox(const TipBoxRequest& request) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(request);
    if (!g_answers.empty()) {
      int answer = g_answers.front();
      g_answers.pop_front();
      return answer;
    }
  }
  std::wstring text = request.line1;
  if (!request.line2.empty()) text += L"\n" + request.line2;
  int answer = MessageBoxW(request.parent, text.c_str(), request.title.c_str(), MB_OKCANCEL);
  return answer == IDOK ? 1 : answer == IDCANCEL ? 2 : 8;
}

int RunTipBox(HWND parent, const std::wstring& line1, const std::wstring& line2) {
  TipBoxRequest request;
  request.parent = parent;
  request.line1 = line1;
  request.line2 = line2;
  return RunTipBox(request);
}

void SetTipBoxScript(std::vector<int> answers) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answers.assign(answers.begin(), answers.end());
}

std::vector<TipBoxRequest> TakeTipBoxCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<TipBoxRequest> calls;
  calls.swap(g_calls);
  return calls;
}
