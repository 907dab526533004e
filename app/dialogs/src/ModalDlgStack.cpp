#include "app/ModalDlgStack.h"

#include <algorithm>

#include "win32/windowing.h"

CModalDlgStack* CModalDlgStack::Instance() {
  // Lives until the process ends: dialogs may still reach it during exit.
  static CModalDlgStack* stack = new CModalDlgStack();
  return stack;
}

void CModalDlgStack::AddOwner(HWND owner) {
  for (const Owner& o : owners_)
    if (o.hwnd == owner) return;
  const bool open = !dialogs_.empty();
  owners_.push_back(Owner{owner, open ? ::IsWindowEnabled(owner) != FALSE : true});
  if (open) ::EnableWindow(owner, FALSE);
}

void CModalDlgStack::RemoveOwner(HWND owner) {
  auto it = std::find_if(owners_.rbegin(), owners_.rend(), [owner](const Owner& o) { return o.hwnd == owner; });
  if (it == owners_.rend()) return;
  // With no dialog open the stack holds nothing of the owner's state to give back.
  if (!dialogs_.empty() && it->wasEnabled) ::EnableWindow(owner, TRUE);
  owners_.erase(std::next(it).base());
}

void CModalDlgStack::DisableOwners(bool first) {
  if (first)
    for (Owner& o : owners_) o.wasEnabled = ::IsWindowEnabled(o.hwnd) != FALSE;
  for (const Owner& o : owners_) ::EnableWindow(o.hwnd, FALSE);
}

void CModalDlgStack::RestoreOwners() {
  // An owner that something else had disabled (a running batch under its
  // progress dialog) stays disabled.
  for (const Owner& o : owners_)
    if (o.wasEnabled) ::EnableWindow(o.hwnd, TRUE);
}

int CModalDlgStack::PushDialog(IDlgRecall* dialog) {
  const bool first = dialogs_.empty() && dialog;
  if (dialog) dialogs_.push_back(dialog);
  if (!dialogs_.empty()) DisableOwners(first);
  return 101;
}

int CModalDlgStack::RemoveDialog(IDlgRecall* dialog) {
  auto it = std::find(dialogs_.begin(), dialogs_.end(), dialog);
  if (!dialog || it == dialogs_.end()) return 100;
  std::vector<IDlgRecall*> later(it + 1, dialogs_.end());
  dialogs_.erase(it, dialogs_.end());
  for (auto newest = later.rbegin(); newest != later.rend(); ++newest) (*newest)->Recall();
  if (dialogs_.empty()) RestoreOwners();
  return 100;
}

int CModalDlgStack::CloseAll() {
  if (dialogs_.empty()) return 100;
  std::vector<IDlgRecall*> open = dialogs_;
  for (auto top = open.rbegin(); top != open.rend(); ++top) (*top)->Recall();
  return 101;
}

HWND CModalDlgStack::GetTopWindow() const {
  if (!dialogs_.empty()) return dialogs_.back()->GetHwnd();
  return owners_.empty() ? nullptr : owners_.back().hwnd;
}
