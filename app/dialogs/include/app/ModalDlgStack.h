// The one stack of the program's open modal dialogs. While any is open the
// registered owner windows are disabled; ending a dialog also ends the ones
// opened after it (newest first, code 100); the top dialog is the parent of
// the next one. UI thread only.
#pragma once

#include <vector>

#include "win32/types.h"

// How the stack reaches a recorded dialog.
class IDlgRecall {
 public:
  // Ends the dialog with code 100; returns 100.
  virtual int Recall() = 0;
  virtual HWND GetHwnd() = 0;

 protected:
  ~IDlgRecall() = default;
};

class CModalDlgStack {
 public:
  static CModalDlgStack* Instance();

  // Registers an owner once; while a dialog is open it is disabled at once.
  void AddOwner(HWND owner);
  // Forgets an owner and gives it back the enabled state it had before the
  // open dialogs were pushed.
  void RemoveOwner(HWND owner);
  // Appends a non-null dialog; while any is open disables the owners; 101.
  int PushDialog(IDlgRecall* dialog);
  // Takes the dialog and every later one off the stack and ends the later
  // ones, newest first; the owners come back when the stack is empty. 100.
  int RemoveDialog(IDlgRecall* dialog);
  // Ends every open dialog from the top down: 101, or 100 when none is open.
  int CloseAll();

  bool IsEmpty() const { return dialogs_.empty(); }
  int GetCount() const { return static_cast<int>(dialogs_.size()); }
  // The open dialog at a place, oldest first; null outside.
  IDlgRecall* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? dialogs_[static_cast<size_t>(index)] : nullptr;
  }
  // The top dialog's window; without one the last owner; else null.
  HWND GetTopWindow() const;

  CModalDlgStack(const CModalDlgStack&) = delete;
  CModalDlgStack& operator=(const CModalDlgStack&) = delete;

 private:
  CModalDlgStack() = default;
  // Disables every owner; with the first dialog its state is recorded first.
  void DisableOwners(bool first);
  // Enables exactly the owners that were enabled before the first dialog.
  void RestoreOwners();

  struct Owner {
    HWND hwnd;
    bool wasEnabled;  // before the first of the open dialogs; valid while one is open
  };

  int mode_ = 0;  // 0: ending a dialog ends the later ones too
  std::vector<IDlgRecall*> dialogs_;
  std::vector<Owner> owners_;
};
