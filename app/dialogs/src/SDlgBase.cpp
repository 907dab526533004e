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
  const int index = parts_.Find(part);
  if (index >= 0) parts_.RemoveAt(static_cast<size_t>(index));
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
  SArray<SWindow*> parts = parts_;
  for (SWindow* part : parts) combined |= part->SSendMessage(uMsg, wParam, lParam);
  lResult = combined;
  return combined != 0;
}

}  // namespace SOUI
