// The program's message box on "LAYOUT:XML_TIP": a title, text lines, an
// optional icon, an OK button and an optional second button. It sizes itself
// to its texts when it opens, within the work area of its monitor (a line too
// wide wraps, a text too tall is cut), and ends with 1 (OK), 2 (second button),
// 8 (close button or WM_CLOSE) or 100 (ended by the modal-dialog stack).
#pragma once

#include <functional>
#include <vector>

#include "app/SDlgBase.h"
#include "soui/SHostMsgMap.h"
#include "soui/SString.h"
#include "soui/controls/SCommonControls.h"

namespace SOUI {

// Measures a text as the window draws it (the box's line and button texts).
using TipTextMeasurer = std::function<SIZE(const SStringW& text, SWindow* window)>;

class SDlgTip : public SDlgBase {
 public:
  SDlgTip(const SStringW& title, const SStringW& line1, const SStringW& line2, const SStringW& icon,
          const SStringW& okText, const SStringW& noText);
  SDlgTip(const SStringW& title, const SStringW& okText, const SStringW& noText);
  SDlgTip();

  // Setters only store: the texts take effect when the box opens.
  SDlgTip& SetTitle(const SStringW& title);
  SDlgTip& SetOkText(const SStringW& text);
  // Empty: no second button.
  SDlgTip& SetNoText(const SStringW& text);
  // A skin name; empty: no icon.
  SDlgTip& SetIcon(const SStringW& skin);
  // An empty text is not kept.
  SDlgTip& AddText(const SStringW& text);

  // Lays the box out for its texts: runs when it opens. Each run adds its
  // line windows again and grows the window again.
  void Relayout();
  // One more line window in "wnd_tip" with the text.
  SWindow* CreateLineWindow(const SStringW& text);

  BEGIN_MSG_MAP_EX(SDlgTip)
    if (uMsg == WM_INITDIALOG) {
      lResult = OnInitDialog();
      return TRUE;
    }
    if (uMsg == WM_CLOSE && running_) {
      EndDialog(IDCLOSE);
      lResult = 0;
      return TRUE;
    }
    return HandleMessage(hWnd, uMsg, wParam, lParam, lResult);
  END_MSG_MAP()

  // ---- tests
  // Replaces the text measuring of every box (null: measure as drawn).
  static void SetTextMeasurer(TipTextMeasurer measurer);
  static SIZE MeasureTipText(const SStringW& text, SWindow* window);

  bool IsLaidOut() const { return laidOut_ != 0; }
  const std::vector<SStringW>& GetLines() const { return lines_; }

 protected:
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnBtnClose)
    EVENT_NAME_COMMAND(L"btn_no", OnBtnNo)
    EVENT_NAME_COMMAND(L"btn_ok", OnBtnOk)
  EVENT_MAP_END2(SDlgBase)

 private:
  int OnInitDialog();
  // The work area of the monitor the box is shown on (empty when unknown).
  RECT WorkArea() const;
  // Wraps a line in the text column of a box that wide; returns the height
  // its further rows add.
  int WrapLine(SWindow* line, int boxWidth);
  // Cuts the lines that do not fit the text column.
  void FitLinesToColumn();
  void OnBtnClose() { EndDialog(IDCLOSE); }
  void OnBtnNo() { EndDialog(IDCANCEL); }
  void OnBtnOk() { EndDialog(IDOK); }

  std::vector<SStringW> lines_;
  int laidOut_ = 0;
  int showCloseButton_ = 1;
  SWindow* wndTip_ = nullptr;
  SWindow* winTxt_ = nullptr;
  SWindow* winPadding_ = nullptr;
  SWindow* winBorderLeft_ = nullptr;
  SWindow* winBorderRight_ = nullptr;
  SWindow* titleName_ = nullptr;
  SImageWnd* imgTip_ = nullptr;
  SImageButton* btnOk_ = nullptr;
  SImageButton* btnNo_ = nullptr;
  SImageButton* btnClose_ = nullptr;
  SStringW title_, icon_, okText_, noText_;
  RECT rcWindow_{0, 0, 0, 0};  // screen coordinates
};

// Sets the text and tooltip, and sizes the window to the measured text plus
// 36 x 8 (0 x 0 for no text).
void SetButtonTextFitted(SWindow* window, const SStringW& text);
// Sets the text and tooltip; size "-1,-1", or "0,0" for no text.
void SetTextAutoSize(SWindow* window, const SStringW& text);

}  // namespace SOUI
