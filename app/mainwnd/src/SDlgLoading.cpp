/*
 * SDlgLoading is the wait overlay shown over the main window. SetMode picks its text from a mode:
 * -1 for closing, -2 for clearing, -3 for stopping. Its close button asks the main window to stop
 * the batch and then hides itself until the next SetMode.
 */
#include "app/SDlgLoading.h"

#include "engine/WorkerMessages.h"
#include "foundation/MainWnd.h"
#include "soui/SEvents.h"
#include "soui/SWnd.h"

void SDlgLoading::SetMode(int mode) {
  const wchar_t* text = L"请稍候，正在努力处理中...";
  if (mode == -1) text = L"正在关闭程序...";
  if (mode == -2) text = L"正在清空列表数据...";
  if (mode == -3) text = L"正在停止处理...";
  if (SOUI::SWindow* describe = FindChildByName(L"text_describe")) describe->SetWindowText(text);
  // The close button shows only for modes outside -3..-1. Mode -2 hides it, for example, while -4
  // or 0 show it with the default text.
  if (SOUI::SWindow* close = FindChildByName(L"btn_close")) close->SetVisible(mode < -3 || mode > -1, TRUE);
}

BOOL SDlgLoading::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                       DWORD dwMsgMapID) {
  if (uMsg == WM_INITDIALOG) {
    lResult = 1;
    return TRUE;
  }
  return SOUI::SHostDialog::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

void SDlgLoading::OnCloseButton() {
  SendMainWndMessage(WM_BATCH_STOP, 0, 0);
  if (SOUI::SWindow* describe = FindChildByName(L"text_describe")) describe->SetWindowText(L"正在结束当前操作...");
  if (SOUI::SWindow* close = FindChildByName(L"btn_close")) close->SetVisible(FALSE, TRUE);
}
