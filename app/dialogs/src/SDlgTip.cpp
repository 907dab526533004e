#include "app/SDlgTip.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <utility>

#include "foundation/WideFormat.h"
#include "foundation/WindowUtil.h"
#include "win32/windowing.h"

namespace SOUI {
namespace {

TipTextMeasurer g_measurer;

// Room the layout keeps around the text column, and what each line adds.
constexpr int kTextRoom = 80;
constexpr int kWidenExtra = 90;
constexpr int kLineHeight = 24;
constexpr int kIconHeight = 65;
constexpr int kButtonExtraW = 36;
constexpr int kButtonExtraH = 8;

void SetAttr(SWindow* window, LPCWSTR name, LPCWSTR value) {
  if (window) window->SetAttribute(name, value, FALSE);
}

}  // namespace

SDlgTip::SDlgTip(const SStringW& title, const SStringW& line1, const SStringW& line2, const SStringW& icon,
                 const SStringW& okText, const SStringW& noText)
    : SDlgBase(L"LAYOUT:XML_TIP"), title_(title), icon_(icon), okText_(okText), noText_(noText) {
  AddText(line1);
  AddText(line2);
}

SDlgTip::SDlgTip(const SStringW& title, const SStringW& okText, const SStringW& noText)
    : SDlgBase(L"LAYOUT:XML_TIP"), title_(title), okText_(okText), noText_(noText) {}

SDlgTip::SDlgTip() : SDlgBase(L"LAYOUT:XML_TIP") {}

SDlgTip& SDlgTip::SetTitle(const SStringW& title) {
  title_ = title;
  return *this;
}

SDlgTip& SDlgTip::SetOkText(const SStringW& text) {
  okText_ = text;
  return *this;
}

SDlgTip& SDlgTip::SetNoText(const SStringW& text) {
  noText_ = text;
  return *this;
}

SDlgTip& SDlgTip::SetIcon(const SStringW& skin) {
  icon_ = skin;
  return *this;
}

SDlgTip& SDlgTip::AddText(const SStringW& text) {
  if (!text.IsEmpty()) lines_.push_back(text);
  return *this;
}

int SDlgTip::OnInitDialog() {
  rcWindow_ = GetWindowRect();
  wndTip_ = FindChildByName(L"wnd_tip");
  winTxt_ = FindChildByName(L"win_txt");
  winPadding_ = FindChildByName(L"win_padding");
  winBorderLeft_ = FindChildByName(L"win_borderLeft");
  winBorderRight_ = FindChildByName(L"win_borderRight");
  titleName_ = FindChildByName(L"title_name");
  imgTip_ = FindChildByName2<SImageWnd>(L"img_tip");
  btnOk_ = FindChildByName2<SImageButton>(L"btn_ok");
  btnNo_ = FindChildByName2<SImageButton>(L"btn_no");
  btnClose_ = FindChildByName2<SImageButton>(L"btn_close");
  Relayout();
  laidOut_ = 1;
  return 1;
}

SWindow* SDlgTip::CreateLineWindow(const SStringW& text) {
  if (!wndTip_ || !wndTip_->CreateChildrenFromXml(L"<edit class=\"_style.tipTxt\"/>")) return nullptr;
  SWindow* line = wndTip_->GetWindow(GSW_LASTCHILD);
  if (line) line->SetWindowText(text.c_str());
  return line;
}

void SDlgTip::Relayout() {
  if (titleName_) titleName_->SetWindowText(title_.c_str());
  SetAttr(winTxt_, L"gravity", lines_.size() >= 2 ? L"left" : L"center");
  const bool icon = !icon_.IsEmpty();
  SetAttr(winPadding_, L"size", icon ? L"9,9" : L"0,0");
  SetAttr(imgTip_, L"size", icon ? L"-1,-1" : L"0,0");
  if (icon) {
    SetAttr(imgTip_, L"skin", icon_.c_str());
    rcWindow_.bottom += kIconHeight;
  }
  // The box grows with its lines, but never past the work area of the monitor
  // it is shown on: a line too wide for that wraps, a text too tall is cut.
  const RECT work = WorkArea();
  const bool bounded = work.right > work.left && work.bottom > work.top;
  const int maxWidth = bounded ? work.right - work.left : INT_MAX;
  const int maxHeight = bounded ? work.bottom - work.top : INT_MAX;
  for (const SStringW& text : lines_) {
    SWindow* line = CreateLineWindow(text);
    const int w = MeasureTipText(text, line).cx;
    const int width = rcWindow_.right - rcWindow_.left;
    if (w > width - kTextRoom) rcWindow_.right = rcWindow_.left + std::max(width, w) + kWidenExtra;
    rcWindow_.bottom += kLineHeight;
    if (rcWindow_.right - rcWindow_.left > maxWidth) {
      rcWindow_.right = rcWindow_.left + maxWidth;
      rcWindow_.bottom += WrapLine(line, maxWidth);
    }
  }
  rcWindow_.right = rcWindow_.left + std::min<int>(rcWindow_.right - rcWindow_.left, maxWidth);
  rcWindow_.bottom = rcWindow_.top + std::min<int>(rcWindow_.bottom - rcWindow_.top, maxHeight);
  // Onto that monitor, so that centring keeps it on the same work area.
  MoveRectInside(&rcWindow_, &work);
  MoveWindow(rcWindow_.left, rcWindow_.top, rcWindow_.right - rcWindow_.left, rcWindow_.bottom - rcWindow_.top, TRUE);
  CenterWindow(::GetParent(m_hWnd));
  SetButtonTextFitted(btnOk_, okText_);
  SetButtonTextFitted(btnNo_, noText_);
  // With a second button OK goes to the left end of the row, alone to the right end.
  const bool second = !noText_.IsEmpty();
  SetAttr(winBorderLeft_, L"weight", second ? L"0" : L"1");
  SetAttr(winBorderRight_, L"weight", second ? L"1" : L"0");
  if (btnClose_) btnClose_->SetVisible(showCloseButton_ != 0, TRUE);
  FitLinesToColumn();
}

RECT SDlgTip::WorkArea() const {
  // The monitor the box is centred on: its parent's (or owner's) while that
  // is shown, its own otherwise.
  HWND over = ::GetParent(m_hWnd);
  if (!over) over = ::GetWindow(m_hWnd, GW_OWNER);
  const HWND on = over && ::IsWindowVisible(over) && !::IsIconic(over) ? over : m_hWnd;
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  if (!::GetMonitorInfoW(::MonitorFromWindow(on, MONITOR_DEFAULTTONEAREST), &mi)) return RECT{0, 0, 0, 0};
  return mi.rcWork;
}

int SDlgTip::WrapLine(SWindow* line, int boxWidth) {
  if (!line || !winTxt_) return 0;
  // The text column of a box that wide: the box less what the layout keeps
  // beside the column (its border and the column's padding).
  const RECT root = GetRoot()->GetWindowRect(), column = winTxt_->GetChildrenLayoutRect();
  const int width = std::max<int>(1, boxWidth - ((root.right - root.left) - (column.right - column.left)));
  line->SetAttribute(L"size", FormatWide(L"%d,-1", width).c_str(), FALSE);
  return line->GetDesiredSize(width, -1).cy - line->GetDesiredSize(-1, -1).cy;
}

void SDlgTip::FitLinesToColumn() {
  if (!wndTip_ || !winTxt_) return;
  GetRoot()->UpdateLayout();
  // The line that crosses the column's bottom keeps the rows that fit (its
  // last one ends in an ellipsis); the lines after it are hidden.
  const int bottom = winTxt_->GetChildrenLayoutRect().bottom;
  bool cut = false;
  for (SWindow* line = wndTip_->GetWindow(GSW_FIRSTCHILD); line; line = line->GetWindow(GSW_NEXTSIBLING)) {
    const RECT rc = line->GetWindowRect();
    if (cut) {
      line->SetVisible(FALSE, FALSE);
    } else if (rc.bottom > bottom) {
      line->SetAttribute(
          L"size",
          FormatWide(L"%d,%d", static_cast<int>(rc.right - rc.left), std::max<int>(0, bottom - rc.top)).c_str(), FALSE);
      cut = true;
    }
  }
}

void SDlgTip::SetTextMeasurer(TipTextMeasurer measurer) { g_measurer = std::move(measurer); }

SIZE SDlgTip::MeasureTipText(const SStringW& text, SWindow* window) {
  if (g_measurer) return g_measurer(text, window);
  return MeasureMultiLineText(text.c_str(), false, window);
}

void SetButtonTextFitted(SWindow* window, const SStringW& text) {
  if (!window) return;
  const SIZE sz = SDlgTip::MeasureTipText(text, window);
  window->SetWindowText(text.c_str());
  wchar_t size[32] = L"0,0";
  if (!text.IsEmpty()) std::swprintf(size, 32, L"%d,%d", sz.cx + kButtonExtraW, sz.cy + kButtonExtraH);
  window->SetAttribute(L"size", size, FALSE);
  window->SetToolTipText(text.c_str());
}

void SetTextAutoSize(SWindow* window, const SStringW& text) {
  if (!window) return;
  window->SetWindowText(text.c_str());
  window->SetToolTipText(text.c_str());
  window->SetAttribute(L"size", text.IsEmpty() ? L"0,0" : L"-1,-1", FALSE);
}

}  // namespace SOUI
