// The main window's settings: the noise and enlargement combos, and the
// output folder box with its chooser and its open button.
#include "app/MainDlg.h"

#include <iterator>

#include "soui/SWnd.h"
#include "soui/controls/SComboBox.h"
#include "win32/file_dialog.h"
#include "win32/shell.h"

using SOUI::SStringW;

namespace {

// Noise levels and enlargements by combo-box index.
const int32_t kNoiseLevels[] = {-1, 0, 1, 2, 3};
// Combo index to value: noise index 0 gives -1 and index 3 gives 2; enlargement index 2 gives 2.0.
const double kScaleRatios[] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0};

}  // namespace

// A negative index (no selection) resets the combo to its first entry and uses 0. An index past
// the table leaves the setting unchanged.
void CMainDlg::OnNoiseChanged(int index) {
  if (index < 0) {
    if (auto* combo = FindChildByName2<SOUI::SComboBox>(L"com_noise")) combo->SetCurSel(0);
    index = 0;
  }
  if (index < static_cast<int>(std::size(kNoiseLevels))) settings_.noiseLevel = kNoiseLevels[index];
}

void CMainDlg::OnEnlargeChanged(int index) {
  if (index < 0) {
    if (auto* combo = FindChildByName2<SOUI::SComboBox>(L"com_enlarge")) combo->SetCurSel(0);
    index = 0;
  }
  if (index < static_cast<int>(std::size(kScaleRatios))) settings_.scaleRatio = kScaleRatios[index];
}

void CMainDlg::OnOpenOutputFolder() {
  if (!outputBox_) return;
  SStringW text = outputBox_->GetWindowText();
  if (text.IsEmpty()) return;
  // An empty box opens nothing.
  ShellExecuteW(m_hWnd, L"explore", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainDlg::OnSelectOutputFolder() {
  if (!outputBox_) return;
  SStringW text = outputBox_->GetWindowText();
  std::vector<std::wstring> picked = GtkChooseFiles(m_hWnd, L"选择导出目录", {}, false, true, text.c_str());
  // A cancelled chooser keeps the old text, which is still written back to the box and its
  // tooltip.
  if (!picked.empty()) text = SStringW(picked.front().c_str());
  SetOutputBox(text);
}

void CMainDlg::SetOutputBox(const SStringW& text) {
  if (!outputBox_) return;
  outputBox_->SetWindowText(text.c_str());
  outputBox_->SetToolTipText(text.c_str());
}
