// "edit": a read-only text box, one line or several ("multiLines"), whose
// text the user can select with the mouse (or Ctrl+A) and copy (Ctrl+C).
#pragma once

#include <functional>

#include "soui/SWnd.h"

namespace SOUI {

class SEdit : public SWindow {
  SOUI_CLASS_NAME_EX(SEdit, SWindow, L"edit", Window)
 public:
  SEdit();
  // "readOnly", "multiLines", "colorSelBkgnd", "inset" (text margins).
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  void OnInitFinished(pugi::xml_node node) override;
  void SetWindowText(LPCWSTR text) override;
  SIZE GetDesiredSize(int widthHint, int heightHint) override;

  // Character positions; start == end is no selection.
  void SetSel(int start, int end);
  void GetSel(int* start, int* end) const;
  SStringW GetSelText() const;
  // Copies the selection to the clipboard; false when nothing is selected.
  BOOL Copy();
  // The character boundary nearest to a point (host coordinates).
  int CharFromPoint(POINT pt);
  BOOL IsReadOnly() const { return readOnly_; }

 protected:
  void OnPaint(IRenderTarget* rt) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  struct Line {
    int start, len;  // in text_
  };
  std::vector<Line> SplitLines() const;
  int LineHeight();
  int TextWidth(int start, int len);
  RECT TextArea() const;

  bool readOnly_ = true;
  int selStart_ = 0, selEnd_ = 0;
  int anchor_ = 0;
  bool selecting_ = false;
  bool ctrlDown_ = false;
  int scrollX_ = 0;  // single line: pixels scrolled to keep the caret end visible
  RECT inset_{4, 2, 4, 2};
  COLORREF colorSel_ = 0;
};

// The clipboard the stock controls copy to: the window system's (through its
// driver) unless a writer is installed; the last text copied is kept either way.
using ClipboardWriter = std::function<void(const std::wstring&)>;
void SetClipboardWriter(ClipboardWriter writer);
void SetClipboardText(const std::wstring& text);
std::wstring GetLastClipboardText();

}  // namespace SOUI
