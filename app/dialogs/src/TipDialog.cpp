/*
 * Shows the program's message box. RunTipDialog first records the request while a test script is
 * set, then returns a scripted answer when TakeScriptedAnswer supplies one. Otherwise it runs a
 * modal SDlgTip when the toolkit is switched on and an application object exists, or prints the
 * texts and ends as closed. TakeTipDialogCalls hands the records over under the mutex.
 */
#include "app/TipDialog.h"
#include "app/dialogs_testing.h"

#include <cstdio>
#include <mutex>

#include "app/SDlgTip.h"
#include "foundation/TextConvert.h"
#include "soui/SApp.h"
#include "win32/msgbox.h"

namespace {

// Guards g_calls only, which tests may read from another thread.
std::mutex g_mutex;
std::vector<TipDialogRequest> g_calls;
bool g_useToolkit = false;

// Without a window system nobody can answer the box: its texts go to
// standard error and it ends as closed, so no question counts as confirmed.
int TipDialogWithoutDisplay(const TipDialogRequest& request) {
  std::wstring text = L"[" + request.title + L"] " + request.line1;
  if (!request.line2.empty()) text += L" " + request.line2;
  std::fprintf(stderr, "%s\n", WideByte2Acsi(text).c_str());
  std::fflush(stderr);
  return IDCLOSE;
}

}  // namespace

void SetTipDialogUsesToolkit(bool useToolkit) { g_useToolkit = useToolkit; }

int RunTipDialog(const TipDialogRequest& request) {
  if (MessageBoxScriptIsSet()) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(request);
  }
  // Recording comes before the scripted answer is taken, so a scripted box is recorded too.
  int answer = 0;
  if (TakeScriptedAnswer(answer)) return answer;
  // The switch alone is not enough: with no SApplication yet, the box has nothing to show it.
  if (!g_useToolkit || !SOUI::SApplication::getSingletonPtr()) return TipDialogWithoutDisplay(request);
  SOUI::SDlgTip box(request.title.c_str(), request.line1.c_str(), request.line2.c_str(), SOUI::SStringW(),
                    request.okText.c_str(), request.cancelText.c_str());
  return static_cast<int>(box.DoModal(request.parent));
}

int RunTipDialog(HWND parent, const std::wstring& line1, const std::wstring& line2) {
  TipDialogRequest request;
  request.parent = parent;
  request.line1 = line1;
  request.line2 = line2;
  return RunTipDialog(request);
}

std::vector<TipDialogRequest> TakeTipDialogCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<TipDialogRequest> calls;
  // The swap leaves the records empty, so each call returns only the boxes since the previous
  // call.
  calls.swap(g_calls);
  return calls;
}
