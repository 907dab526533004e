// Base of the program's own host dialogs: every modal run is recorded on the
// modal-dialog stack, and WM_COPYDATA, WM_COMMAND and every message of
// WM_USER and above fan out to the dialog's part windows first.
#pragma once

#include "app/ModalDlgStack.h"
#include "soui/SArray.h"
#include "soui/SHostDialog.h"
#include "soui/SWnd.h"

namespace SOUI {

class SDlgBase : public SHostDialog, public IDlgRecall {
 public:
  // layout: e.g. "LAYOUT:XML_TIP", loaded when the window is created.
  explicit SDlgBase(LPCWSTR layout = nullptr) : SHostDialog(layout) {}
  ~SDlgBase() override { ClearParts(); }

  // Pushed on the stack for the whole run; returns the end code, 100 when
  // the stack ended it, 0 when the window could not be made.
  INT_PTR DoModal(HWND parent = nullptr) override;
  // Takes the dialog (and the later ones) off the stack, then ends the run.
  void EndDialog(INT_PTR code) override;

  int Recall() override;
  HWND GetHwnd() override { return m_hWnd; }

  // Parts are held by handle: a part window may be destroyed while listed,
  // and is then skipped.
  void AddPart(SWindow* part) {
    if (part) parts_.Add(part->GetSwnd());
  }
  void RemovePart(SWindow* part);
  void ClearParts() { parts_.RemoveAll(); }
  // The listed parts that still exist.
  size_t GetPartCount() const;

  // The message map of every program dialog; subclasses pass on what their
  // own maps leave.
  BOOL HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
  // Sends the message to every part in order; handled when the OR of their
  // results is non-zero.
  BOOL ForwardToParts(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override {
    return HandleMessage(hWnd, uMsg, wParam, lParam, lResult);
  }

 private:
  SArray<SWND> parts_;  // not owned: they live in the dialog's own tree
};

}  // namespace SOUI
