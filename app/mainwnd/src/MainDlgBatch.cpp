// The main window's batch: starting it, its progress, each picture's result
// and error log line, the end of the queue's work (which also ends a list
// clearing), the result box, the last output path, and the stop question.
#include "app/MainDlg.h"

#include <algorithm>
#include <cstdio>

#include "app/ModalDlgStack.h"
#include "app/SDlgLoading.h"
#include "app/SDlgOutPut.h"
#include "app/SDlgProgress.h"
#include "app/StartupSteps.h"
#include "app/TipDialog.h"
#include "engine/WorkerMessages.h"
#include "foundation/TextConvert.h"
#include "foundation/WideFormat.h"
#include "soui/SWnd.h"
#include "win32/files.h"
#include "win32/shell.h"

using SOUI::SStringW;
using SOUI::SWindow;

void CMainDlg::OnStart() {
  if (store_.GetCount() == 0) return;
  if (events_->busy) {
    RunTipDialog(ModalParent(), L"请等待文件加载完成后重试！");
    return;
  }
  settings_.outputFolder = outputBox_ ? outputBox_->GetWindowText() : SStringW();
  // An absolute folder that exists or can be made (one level).
  const SStringW& folder = settings_.outputFolder;
  bool absolute = !folder.IsEmpty() && folder.c_str()[0] == L'/';
  if (absolute && (PathIsDirectoryW(folder.c_str()) || CreateDirectoryW(folder.c_str(), nullptr))) {
    StartBatch();
  } else {
    RunTipDialog(ModalParent(), L"非法的文件路径！", L"请重新设置输出的文件夹。");
  }
}

void CMainDlg::StartBatch() {
  sizeTipShown_ = 0;
  events_->SetSettings(settings_);
  events_->InsertEventFront(ImgEvent{EVT_CONVERT, SStringW()});
  if (events_->GetCount() > 0 && !events_->busy) events_->RunNextEvent();
  // The dialog object stays after its run: late messages of a stopped batch
  // find it closed and change nothing.
  progress_ = std::make_unique<SDlgProgress>();
  progress_->SetBatchView();
  progress_->SetTotal(store_.GetCount());
  progress_->SetStopConfirm([this] { return ConfirmStop(); });
  progress_->DoModal(m_hWnd);
}

LRESULT CMainDlg::OnEventDone(int count, int kind) {
  if (kind == EVT_CONVERT || kind == EVT_LIST_CLEARED) {
    BringBackMainWindow();
    if (loading_ && loading_->IsWindow()) {
      loading_->ShowWindow(SW_HIDE);
      loading_->GetRoot()->Invalidate();
    }
    if (SWindow* mask = FindChildByName(L"bkgnd_hm")) {
      mask->SetAttribute(L"size", L"0,0", FALSE);
      mask->RequestRelayout();
    }
  }
  if (kind == EVT_CONVERT) {
    // A stop question still open would outlive the batch under the result.
    EndStopQuestion();
    // The size-limit flag is not reset here: the tip is posted, so a late one
    // of this batch may still be waiting behind this message. The next batch
    // resets it at its start.
    if (progress_ && progress_->IsWindow()) {
      progress_->SendMessage(WM_CLOSE);
      progress_->ShowWindow(SW_HIDE);  // its modal run ends once this handler returns
    }
    // A batch stopped by closing the window reports nothing: the window goes.
    if (!events_->IsQueued(EVT_CLOSE)) ShowResult(count);
  }
  events_->FinishEvent();
  return 0;
}

LRESULT CMainDlg::OnBatchProgress(int index) {
  int done = index + 1;
  int total = store_.GetCount();
  if (total >= done && progress_ && progress_->IsRunningBatch()) progress_->SetProgress(done, total);
  return 0;
}

LRESULT CMainDlg::OnItemResult(wchar_t* path, int ok) {
  SStringW source(path ? path : L"");
  PictureItem item = store_.FindBySource(source);
  // A failure the batch could explain (the result could not be written) says why.
  const SStringW state = ok ? SStringW(L"成功") : item.failureText.IsEmpty() ? SStringW(L"失败") : item.failureText;
  if (!item.sourcePath.IsEmpty()) fileList_->UpdateRowByPath(source, RowForItem(item, state));
  FreePathCopy(path);
  return 0;
}

LRESULT CMainDlg::OnErrorLog(wchar_t* path, int kind) {
  // A name's bytes that are not UTF-8 are written escaped (PathForText).
  std::wstring line = PathForText(path ? path : L"") + (kind == 1 ? L"   尺寸超过限制值" : L"   其他错误");
  std::wstring file = ErrorLogPath();
  if (!file.empty()) {
    if (FILE* log = std::fopen(WidePathToNative(file.c_str()).c_str(), "ab")) {
      // The log is ANSI text with Windows line ends.
      std::string bytes = WideByte2Acsi(line) + "\r\n";
      std::fwrite(bytes.data(), 1, bytes.size(), log);
      std::fclose(log);
    }
  }
  FreePathCopy(path);
  return 0;
}

void CMainDlg::ShowResult(int converted) {
  int failed = std::max(store_.GetCount() - converted, 0);
  const SStringW text = FormatWide(L"成功%d个，失败%d个", converted, failed).c_str();
  SDlgOutPut result(L"导出成功", text, 1, 1);
  if (result.DoModal(ModalParent()) != 1) return;
  SStringW last = GetLastOutputPath();
  int slash = last.ReverseFind(L'/');
  if (slash < 0) return;
  SStringW folder = last.Left(slash + 1);
  ShellExecuteW(m_hWnd, L"explore", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainDlg::SetLastOutputPath(const SStringW& path) {
  std::lock_guard<std::mutex> lock(lastOutputMutex_);
  lastOutputPath_ = path;
}

SStringW CMainDlg::GetLastOutputPath() {
  std::lock_guard<std::mutex> lock(lastOutputMutex_);
  return lastOutputPath_;
}

bool CMainDlg::ConfirmStop() {
  if (!events_ || events_->GetCount() == 0) return true;
  // The question's place on the dialog stack, so that the batch's end can end it.
  stopQuestionAt_ = CModalDlgStack::Instance()->GetCount();
  const int answer = RunTipDialog(ModalParent(), L"当前有图片正在处理，", L"是否停止？");
  stopQuestionAt_ = -1;
  if (answer != 1) return false;
  if (events_->GetCount() > 0) {
    ShowWaitOverlay(-3);
    events_->converter.Stop();
  }
  return true;
}

void CMainDlg::EndStopQuestion() {
  CModalDlgStack* stack = CModalDlgStack::Instance();
  if (stopQuestionAt_ < 0 || stopQuestionAt_ >= stack->GetCount()) return;
  // The question and the boxes over it end with the stack's code, which
  // counts as declined. Their loops unwind only after this handler, so their
  // windows leave the screen now.
  std::vector<HWND> windows;
  for (int i = stopQuestionAt_; i < stack->GetCount(); ++i) windows.push_back(stack->GetAt(i)->GetHwnd());
  stack->GetAt(stopQuestionAt_)->Recall();
  for (HWND window : windows) ::ShowWindow(window, SW_HIDE);
}
