#include "app/SDlgBase.h"

namespace SOUI {

INT_PTR SDlgBase::DoModal(HWND parent) {
  if (running_) return 0;  // one run at a time; the stack already holds this one
  CModalDlgStack* stack = CModalDlgStack::Instance();
  stack->PushDialog(this);
  const INT_PTR code = SHostDialog::DoModal(parent);
  // A run that ended without EndDialog (no window could be made, the loop
  // was left for a quit) must not keep the owners disabled.
  stack->RemoveDialog(this);
  return code;
}

void SDlgBase::EndDialog(INT_PTR code) {
  CModalDlgStack::Instance()->RemoveDialog(this);
  SHostDialog::EndDialog(code);
}

int SDlgBase::Recall() {
  EndDialog(100);
  return 100;
}

void SDlgBase::RemovePart(SWindow* part) {
  // Matched by what the handles name now, so a part that is gone is never
  // looked at.
  for (size_t i = 0; part && i < parts_.GetCount(); ++i)
    if (SWindow::GetWindowFromSwnd(parts_[i]) == part) {
      parts_.RemoveAt(i);
      return;
    }
}

size_t SDlgBase::GetPartCount() const {
  size_t count = 0;
  for (SWND part : parts_)
    if (SWindow::GetWindowFromSwnd(part)) ++count;
  return count;
}

BOOL SDlgBase::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
  // The toolkit's windows are all its own (no native child windows), so
  // there are no notifications to reflect back.
  if (uMsg == WM_COPYDATA || uMsg == WM_COMMAND || uMsg >= WM_USER) {
    if (ForwardToParts(uMsg, wParam, lParam, lResult)) return TRUE;
  }
  return SHostDialog::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0);
}

BOOL SDlgBase::ForwardToParts(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
  lResult = 0;
  if (parts_.IsEmpty()) return FALSE;
  LRESULT combined = 0;
  // A part's handler may add or remove parts: send to the list as it was.
  // It may also destroy a part: each is looked up just before its send, and
  // one that is gone is skipped (the send itself holds the part it reaches).
  SArray<SWND> parts = parts_;
  for (SWND swnd : parts)
    if (SWindow* part = SWindow::GetWindowFromSwnd(swnd)) combined |= part->SSendMessage(uMsg, wParam, lParam);
  lResult = combined;
  return combined != 0;
}

}  // namespace SOUI
