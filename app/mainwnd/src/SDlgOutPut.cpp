/*
 * SDlgOutPut is a result box built from a headline, a detail line and two flags. OnInit runs on
 * WM_INITDIALOG: it finds the named children, sizes and centres the box, fills both texts, then
 * restyles the buttons and icon by the flags. The constructor only stores its arguments, so all
 * changes wait for the dialog's window to exist.
 */
#include "app/SDlgOutPut.h"

#include "soui/SEvents.h"
#include "soui/SWnd.h"

using SOUI::SStringW;

SDlgOutPut::SDlgOutPut(const SStringW& headline, const SStringW& detail, int compact, int success)
    : SOUI::SHostDialog(L"LAYOUT:XML_OUTPUT"),
      headline_(headline),
      detail_(detail),
      compact_(compact),
      success_(success) {}

BOOL SDlgOutPut::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) {
  if (uMsg == WM_INITDIALOG) {
    OnInit();
    lResult = 1;
    return TRUE;
  }
  return SOUI::SHostDialog::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

void SDlgOutPut::OnInit() {
  text1_ = FindChildByName(L"flush_str1");
  text2_ = FindChildByName(L"flush_str2");
  icon_ = FindChildByName(L"img_skin");
  okButton_ = FindChildByName(L"btn_dir_ok");
  cancelButton_ = FindChildByName(L"btn_dir_cancel");

  // A compact box is 330x260, otherwise 360x237. It is centred on the parent window of its own
  // handle.
  rect_ = compact_ ? RECT{0, 0, 330, 260} : RECT{0, 0, 360, 237};
  MoveWindow(0, 0, rect_.right, rect_.bottom, TRUE);
  CenterWindow(::GetParent(m_hWnd));

  if (text1_) text1_->SetWindowText(headline_.c_str());
  if (text2_) text2_->SetWindowText(detail_.c_str());

  if (success_) {
    if (cancelButton_) cancelButton_->SetVisible(FALSE, TRUE);
    if (okButton_) {
      okButton_->SetAttribute(L"size", L"120,25", FALSE);
      okButton_->SetWindowText(L"前往导出文件位置");
      okButton_->SetAttribute(L"extend_left", compact_ ? L"18" : L"21", FALSE);
    }
    if (icon_) icon_->SetAttribute(L"skin", L"_skin.icon.success", FALSE);
  } else if (!compact_) {
    if (cancelButton_) cancelButton_->SetVisible(TRUE, TRUE);
    if (okButton_) {
      okButton_->SetAttribute(L"size", L"80,25", FALSE);
      okButton_->SetWindowText(L"联系客服");
      okButton_->SetAttribute(L"extend_left", L"30", FALSE);
    }
    if (icon_) icon_->SetAttribute(L"skin", L"_skin.icon.fail", FALSE);
  }
}
