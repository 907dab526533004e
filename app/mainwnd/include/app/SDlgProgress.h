// The progress dialog of a batch: "正在导出第 n / N 张图片" with a slider that
// follows the real progress. Its cancel and close buttons ask the main
// window whether to stop. A second view (single conversion, a slider that
// creeps from 1 to 99) exists but nothing selects it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "soui/SHostDialog.h"
#include "soui/SHostMsgMap.h"

namespace SOUI {
class SSliderBar;
}

class SDlgProgress : public SOUI::SHostDialog {
 public:
  SDlgProgress();
  ~SDlgProgress() override;

  void SetBatchView() { batchView_ = 1; }
  void SetTotal(int count) { total_ = count; }
  // Asked when the user wants to stop or close; true lets the dialog end.
  void SetStopConfirm(std::function<bool()> confirm) { confirmStop_ = std::move(confirm); }

  // Only while open in the batch view: the texts and the slider at
  // done * 100 / count (whole numbers; nothing for a count of 0).
  void SetProgress(int done, int count);
  // Open (state 1) in the batch view: progress may still be shown.
  bool IsRunningBatch() const { return batchView_ == 1 && state_ == 1 && IsWindow(); }
  int GetState() const { return state_; }
  // -1 once the window is gone.
  int GetSliderValue() const;

  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override;

 protected:
  // Both ask the main window whether to stop.
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnStopRequest)
    EVENT_NAME_COMMAND(L"btn_no", OnStopRequest)
  EVENT_MAP_END2(SOUI::SHostDialog)

 private:
  void OnInit();
  void OnStopRequest();
  void StartCreeping();
  void ApplyCreepStep(int step);

  int batchView_ = 1;
  int total_ = 0;
  SOUI::SWindow* title_ = nullptr;
  SOUI::SWindow* pos_ = nullptr;
  SOUI::SWindow* all_ = nullptr;
  SOUI::SWindow* percent_ = nullptr;
  SOUI::SSliderBar* slider_ = nullptr;
  int state_ = 1;
  // Shared with the creeping thread, which may outlive the dialog object.
  struct CreepState {
    std::atomic<int> state{1};
    std::atomic<bool> allowed{true};
    std::atomic<bool> finished{false};
  };
  std::shared_ptr<CreepState> creep_;
  std::function<bool()> confirmStop_;
};
