#include "controls/SCtrlPart.h"

#include "soui/SApp.h"
#include "soui/SAttrParse.h"

namespace SOUI {

SWindow* ISCtrlPartHandler::FindChildByName(LPCWSTR name, int depth) const {
  return partWindow_ ? partWindow_->FindChildByName(name, depth) : nullptr;
}

SWindow* ISCtrlPartHandler::FindChildByID(int id, int depth) const {
  return partWindow_ ? partWindow_->FindChildByID(id, depth) : nullptr;
}

void ISCtrlPartHandler::InvalidatePart() const {
  if (partWindow_) partWindow_->InvalidateRect(partWindow_->GetWindowRect());
}

HRESULT SCtrlPart::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (name && EqualNoCase(name, L"src")) {
    SApplication* app = SApplication::getSingletonPtr();
    src_ = app ? app->GetUiDef().GetString(value) : std::wstring(value ? value : L"");
  }
  // Every attribute, "src" too, also goes to the base, whose result stands.
  return SCaptionEx::SetAttribute(name, value, loading);
}

void SCtrlPart::SetPartHandler(ISCtrlPartHandler* handler) {
  handler_ = handler;
  SSendMessage(WM_INITDIALOG, 0, 0);
}

BOOL SCtrlPart::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_COPYDATA:
      if (handler_) handler_->OnCopyData(wParam, lParam);
      result = 0;
      return TRUE;
    case WM_CREATE: {
      LRESULT ignored = 0;
      SWindow::ProcessSwndMessage(msg, wParam, lParam, ignored);
      LoadPartLayout();
      result = 0;
      return TRUE;
    }
    case WM_COMMAND:
      if (handler_) handler_->OnCommand(HIWORD(wParam), LOWORD(wParam), lParam);
      result = 0;
      return TRUE;
    case WM_INITDIALOG:
      if (handler_) handler_->OnInit();
      result = 0;
      return TRUE;
    default: break;
  }
  if (msg >= WM_USER) {
    // Without a handler the preset result stands.
    if (handler_) result = handler_->OnUserMessage(msg, wParam, lParam);
    return TRUE;
  }
  return SCaptionEx::ProcessSwndMessage(msg, wParam, lParam, result);
}

void SCtrlPart::LoadPartLayout() {
  // Type before the first ':', name after it (it may hold more colons). A
  // layout that does not load, or one already being built further up (a part
  // inside its own layout), leaves the part empty; creation goes on.
  if (!src_.empty()) CreateChildrenFromLayout(src_.c_str());
}

}  // namespace SOUI
