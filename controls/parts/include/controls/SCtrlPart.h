// "part": a caption that fills itself from a sub-layout ("src") when created
// and hands copy-data, commands, initialisation and every message of WM_USER
// and above to its code-behind object.
#pragma once

#include <string>

#include "controls/SCaptionEx.h"
#include "soui/SHostWnd.h"

namespace SOUI {

class SCtrlPart;

// The code-behind object of a part. The dialog that makes it owns it; the
// part never deletes it.
class ISCtrlPartHandler {
 public:
  ISCtrlPartHandler(SHostWnd* hostDialog, SCtrlPart* partWindow) : hostDialog_(hostDialog), partWindow_(partWindow) {}

  virtual void OnInit() = 0;
  virtual void OnCommand(UINT notifyCode, UINT id, LPARAM lParam) = 0;
  virtual LRESULT OnUserMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // lParam is the message's COPYDATASTRUCT pointer.
  virtual void OnCopyData(WPARAM wParam, LPARAM lParam) = 0;

  SHostWnd* GetHostDialog() const { return hostDialog_; }
  SCtrlPart* GetPartWindow() const { return partWindow_; }
  HWND GetHostHwnd() const { return hostDialog_ ? hostDialog_->m_hWnd : nullptr; }

  // Children of the part window, at any depth.
  SWindow* FindChildByName(LPCWSTR name, int depth = -1) const;
  SWindow* FindChildByID(int id, int depth = -1) const;
  template <class T>
  T* FindChildByName2(LPCWSTR name, int depth = -1) const {
    SWindow* wnd = FindChildByName(name, depth);
    return wnd && wnd->IsClass(T::GetClassName()) ? static_cast<T*>(wnd) : nullptr;
  }
  // Repaints the whole part window.
  void InvalidatePart() const;

 protected:
  // Never deleted through the interface: the dialog keeps the concrete object.
  ~ISCtrlPartHandler() = default;

  SHostWnd* hostDialog_;
  SCtrlPart* partWindow_;
};

class SCtrlPart : public SCaptionEx {
  SOUI_CLASS_NAME_EX(SCtrlPart, SCaptionEx, L"part", Window)
 public:
  SCtrlPart() = default;

  // Stores the handler, then sends the part WM_INITDIALOG so that the new
  // handler initialises.
  void SetPartHandler(ISCtrlPartHandler* handler);
  ISCtrlPartHandler* GetPartHandler() const { return handler_; }
  const std::wstring& GetSrc() const { return src_; }

  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Creates the children of the sub-layout's "include" element; an empty src
  // or a layout that does not load leaves the part empty.
  void LoadPartLayout();

 private:
  std::wstring src_;
  ISCtrlPartHandler* handler_ = nullptr;
};

}  // namespace SOUI
