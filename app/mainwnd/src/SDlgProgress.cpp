#include "app/SDlgProgress.h"

#include <chrono>
#include <cwchar>
#include <thread>

#include "soui/SEvents.h"
#include "soui/SWnd.h"
#include "soui/controls/SSliderBar.h"

namespace {

// A creeping step handed from the dialog's thread to the UI thread.
const UINT kCreepStepMessage = WM_APP + 0x51;

void SetNumber(SOUI::SWindow* text, int value) {
  if (!text) return;
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"%d", value);
  text->SetWindowText(buffer);
}

}  // namespace

SDlgProgress::SDlgProgress() : SOUI::SHostDialog(L"LAYOUT:XML_PROGRESS"), creep_(std::make_shared<CreepState>()) {}

SDlgProgress::~SDlgProgress() {
  // A creeping thread still waiting sees this and applies nothing more.
  creep_->state = 8;
}

void SDlgProgress::SetProgress(int done, int count) {
  if (batchView_ != 1 || state_ != 1 || count <= 0 || !IsWindow()) return;
  SetNumber(pos_, done);
  SetNumber(all_, count);
  // Whole numbers: 29 of 100 is 29, not the 28 a floating-point quotient gives.
  if (slider_) slider_->SetValue(static_cast<int>(static_cast<long long>(done) * 100 / count));
}

int SDlgProgress::GetSliderValue() const { return slider_ && IsWindow() ? slider_->GetValue() : -1; }

BOOL SDlgProgress::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                        DWORD dwMsgMapID) {
  switch (uMsg) {
    case WM_SYSCOMMAND:
      // The user's close from the window system (a title's close, Alt+F4)
      // asks, as the close button does. WM_CLOSE stays the program's own
      // way to end the dialog without a question, at the end of the batch.
      if ((wParam & 0xFFF0) != SC_CLOSE) break;
      OnStopRequest();
      lResult = 0;
      return TRUE;
    case WM_CLOSE:
      state_ = 8;
      creep_->state = 8;
      EndDialog(IDCLOSE);
      lResult = 0;
      return TRUE;
    case WM_INITDIALOG:
      OnInit();
      lResult = 1;
      return TRUE;
    case kCreepStepMessage:
      ApplyCreepStep(static_cast<int>(wParam));
      lResult = 0;
      return TRUE;
    default:
      break;
  }
  return SOUI::SHostDialog::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

void SDlgProgress::OnStopRequest() {
  if (confirmStop_ && !confirmStop_()) return;
  state_ = 8;
  creep_->state = 8;
  EndDialog(IDCANCEL);
}

void SDlgProgress::OnInit() {
  title_ = FindChildByName(L"txt_title");
  pos_ = FindChildByName(L"txt_pos");
  all_ = FindChildByName(L"txt_all");
  percent_ = FindChildByName(L"txt_progress");
  slider_ = FindChildByName2<SOUI::SSliderBar>(L"sliderbar_progress");
  SOUI::SWindow* single = FindChildByName(L"win_single");
  SOUI::SWindow* batch = FindChildByName(L"win_batch");
  if (slider_) slider_->SetValue(0);
  state_ = 1;
  creep_->state = 1;
  if (batchView_) {
    if (single) single->SetVisible(FALSE, TRUE);
    if (batch) batch->SetVisible(TRUE, TRUE);
    if (title_) title_->SetWindowText(L"提示");
    SetNumber(all_, total_);
  } else {
    creep_->finished = false;
    if (single) single->SetVisible(TRUE, TRUE);
    if (batch) batch->SetVisible(FALSE, TRUE);
    if (title_) title_->SetWindowText(L"图片处理进度");
    StartCreeping();
  }
}

void SDlgProgress::StartCreeping() {
  std::shared_ptr<CreepState> shared = creep_;
  HWND hwnd = m_hWnd;
  std::thread([shared, hwnd] {
    for (int i = 1; i < 100 && shared->allowed && shared->state == 1; ++i) {
      PostMessageW(hwnd, kCreepStepMessage, static_cast<WPARAM>(i), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    shared->allowed = false;
    shared->finished = true;
  }).detach();
}

void SDlgProgress::ApplyCreepStep(int step) {
  if (state_ != 1 || batchView_ || !IsWindow()) return;  // closing, or the wrong view
  if (slider_) slider_->SetValue(step);
  SetNumber(percent_, step);
}
