// "edit": a read-only text box, one line or several ("multiLines"), whose
// text the user can select with the mouse (or Ctrl+A) and copy (Ctrl+C).
// Several lines wrap at the box's width; with "dotted" a text taller than
// the box shows whole rows only, the last one ending in an ellipsis.
#pragma once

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
  // The rows of the text: split at line feeds and, with "multiLines", wrapped
  // to wrapWidth (0: not wrapped).
  std::vector<Line> Rows(int wrapWidth);
  // Where the row that starts at start ends, in the line that ends at end.
  int RowEnd(int start, int end, int width);
  bool CanBreakBefore(int at) const;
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
  // The last wrapped rows, for their text and width.
  struct RowCache {
    std::wstring text;
    int width = -1;  // -1: nothing kept
    std::vector<Line> rows;
  } rows_;
};

// The clipboard the stock controls copy to: the window system's (through its
// driver) unless a test installs a writer (soui/soui_testing.h).
void SetClipboardText(const std::wstring& text);

}  // namespace SOUI
