// "wkeWebkit": a toolkit window that shows a page rendered off-screen by the
// web engine. It owns one engine view from WM_CREATE to WM_DESTROY, copies the
// view's pixels in when it paints and hands size, mouse, wheel, keys, focus,
// the input method's place and the cursor to the view. Without the engine it
// creates no view and makes no engine call. UI thread only.
#pragma once

#include "soui/SString.h"
#include "soui/SWnd.h"
#include "wke/wke.h"

namespace SOUI {

class SWkeWebkit : public SWindow {
  SOUI_CLASS_NAME_EX(SWkeWebkit, SWindow, L"wkeWebkit", Window)
 public:
  SWkeWebkit() = default;

  // "url" (any case) is kept as given; set at run time on a live view it loads
  // at once (S_FALSE); while the layout loads it waits for creation (S_OK).
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // The cookie and local-storage file, then the url (as UTF-8).
  void LoadUrl();

  wkeWebView GetWebView() const { return view_; }
  const SStringW& GetUrl() const { return url_; }

  // The system cursor (IDC_* number) for the engine's cursor kind.
  static int CursorIdOfKind(int kind);

 private:
  static void OnPaintUpdated(wkeWebView view, void* param, HDC hdc, int x, int y, int cx, int cy);

  LRESULT OnCreateView();
  void OnDestroyView();
  void OnPaintView(IRenderTarget* rt);
  bool OnMouse(UINT msg, WPARAM wParam, LPARAM lParam);
  bool OnWheel(WPARAM wParam, LPARAM lParam);
  void OnImeStartComposition();
  void OnViewCursor();

  wkeWebView view_ = nullptr;
  SStringW url_;
};

}  // namespace SOUI
