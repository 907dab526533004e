/*
 * Shows a tip box and returns its answer, with a script in front of it. RunTipBox records each
 * request, then returns the next queued answer if there is one. Otherwise it shows TipDialog when
 * SetTipBoxUsesToolkit enabled it and an application object exists, else a system message box.
 * SetTipBoxScript and TakeTipBoxCalls share that state under one mutex.
 */
#include "app/TipBox.h"

#include <cstdio>
#include <algorithm>
#include <cwchar>
#include <deque>
#include <mutex>

#include "soui/SApp.h"
#include "soui/SHostDialog.h"
#include "soui/SHostMsgMap.h"
#include "soui/SWnd.h"
#include "win32/msgbox.h"

namespace {

// Guards g_answers and g_calls only; the box itself is shown after the lock is released.
std::mutex g_mutex;
std::deque<int> g_answers;
std::vector<TipBoxRequest> g_calls;
// False until SetTipBoxUsesToolkit turns it on, so the system message box is used by default.
bool g_useToolkit = false;

// The box on the UI package's "LAYOUT:XML_TIP": title, one window per line,
// buttons sized to their captions; the second button goes without a caption.
class TipDialog : public SOUI::SHostDialog {
 public:
  explicit TipDialog(const TipBoxRequest& request) : SOUI::SHostDialog(L"LAYOUT:XML_TIP"), request_(request) {}

  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override {
    if (uMsg == WM_INITDIALOG) {
      Relayout();
      lResult = 1;
      return TRUE;
    }
    // Closing the window while the dialog runs ends it as the close button does, with IDCLOSE.
    if (uMsg == WM_CLOSE && running_) {
      EndDialog(IDCLOSE);
      lResult = 0;
      return TRUE;
    }
    return SOUI::SHostDialog::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
  }

 protected:
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnCloseButton)
    EVENT_NAME_COMMAND(L"btn_no", OnNoButton)
    EVENT_NAME_COMMAND(L"btn_ok", OnOkButton)
  EVENT_MAP_END2(SOUI::SHostDialog)

 private:
  void OnCloseButton() { EndDialog(IDCLOSE); }
  void OnNoButton() { EndDialog(IDCANCEL); }
  void OnOkButton() { EndDialog(IDOK); }

  static void SetAttr(SOUI::SWindow* w, LPCWSTR name, LPCWSTR value) {
    if (w) w->SetAttribute(name, value, FALSE);
  }

  void FitButton(LPCWSTR name, const std::wstring& text) {
    SOUI::SWindow* button = FindChildByName(name);
    if (!button) return;
    button->SetWindowText(text.c_str());
    button->SetToolTipText(text.c_str());
    // An empty caption sizes the button 0,0, which hides it; "下载软件" (4 characters) gives 4*14+36 =
    // 92 by 25.
    wchar_t size[32] = L"0,0";
    // About one em per character at the box's 14-pixel font, plus room on both sides.
    if (!text.empty()) std::swprintf(size, 32, L"%d,25", static_cast<int>(text.size()) * 14 + 36);
    SetAttr(button, L"size", size);
  }

  void Relayout() {
    RECT rc = GetWindowRect();
    std::vector<std::wstring> lines;
    for (const std::wstring& line : {request_.line1, request_.line2})
      if (!line.empty()) lines.push_back(line);
    if (SOUI::SWindow* title = FindChildByName(L"title_name")) title->SetWindowText(request_.title.c_str());
    // Two lines are left-aligned, a single line is centered; the padding and icon below collapse
    // to nothing.
    SetAttr(FindChildByName(L"win_txt"), L"gravity", lines.size() >= 2 ? L"left" : L"center");
    SetAttr(FindChildByName(L"win_padding"), L"size", L"0,0");
    SetAttr(FindChildByName(L"img_tip"), L"size", L"0,0");
    int width = rc.right - rc.left;
    int height = rc.bottom - rc.top;
    if (SOUI::SWindow* column = FindChildByName(L"wnd_tip")) {
      for (const std::wstring& line : lines) {
        column->CreateChildrenFromXml(L"<text size=\"-1,-1\" padding=\"2,2,2,2\" font=\"size:14\"/>");
        if (SOUI::SWindow* w = column->GetChild(column->GetChildrenCount() - 1)) w->SetWindowText(line.c_str());
        // Each line adds 24 pixels of height and may widen the box: at width 300, a 20-character
        // line is 280 > 220, so width becomes 280 max 300, plus 90, which is 390.
        int textWidth = static_cast<int>(line.size()) * 14;
        if (textWidth > width - 80) width = std::max(width, textWidth) + 90;
        height += 24;
      }
    }
    MoveWindow(rc.left, rc.top, width, height, TRUE);
    CenterWindow(::GetParent(m_hWnd));
    FitButton(L"btn_ok", request_.okText);
    FitButton(L"btn_no", request_.cancelText);
    bool second = !request_.cancelText.empty();
    // The spare width goes to the right spacer with two buttons and to the left spacer with one.
    SetAttr(FindChildByName(L"win_borderLeft"), L"weight", second ? L"0" : L"1");
    SetAttr(FindChildByName(L"win_borderRight"), L"weight", second ? L"1" : L"0");
    GetRoot()->RequestRelayout();
  }

  TipBoxRequest request_;
};

}  // namespace

void SetTipBoxUsesToolkit(bool useToolkit) { g_useToolkit = useToolkit; }

// A queued answer is consumed and returned without showing anything, but the request is recorded
// either way.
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
  if (g_useToolkit && SOUI::SApplication::getSingletonPtr()) {
    TipDialog box(request);
    return static_cast<int>(box.DoModal(request.parent));
  }
  std::wstring text = request.line1;
  if (!request.line2.empty()) text += L"\n" + request.line2;
  int answer = MessageBoxW(request.parent, text.c_str(), request.title.c_str(), MB_OKCANCEL);
  // OK gives 1 and Cancel 2; any other result becomes 8.
  return answer == IDOK ? 1 : answer == IDCANCEL ? 2 : 8;
}

// Title and button captions keep TipBoxRequest's defaults.
int RunTipBox(HWND parent, const std::wstring& line1, const std::wstring& line2) {
  TipBoxRequest request;
  request.parent = parent;
  request.line1 = line1;
  request.line2 = line2;
  return RunTipBox(request);
}

// Replaces any answers still queued; an empty list ends the script.
void SetTipBoxScript(std::vector<int> answers) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answers.assign(answers.begin(), answers.end());
}

// Swapping empties the record, so each request is handed out once.
std::vector<TipBoxRequest> TakeTipBoxCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<TipBoxRequest> calls;
  calls.swap(g_calls);
  return calls;
}
