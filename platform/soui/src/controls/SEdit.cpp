#include "soui/controls/SEdit.h"
#include "soui/soui_testing.h"

#include <algorithm>
#include <cwchar>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"
#include "win32/driver.h"

namespace SOUI {
using namespace ctl;

namespace {
struct Clipboard {
  ClipboardWriter writer;
  std::wstring last;
};
Clipboard& TheClipboard() {
  static Clipboard c;
  return c;
}
}  // namespace

void SetClipboardWriter(ClipboardWriter writer) { TheClipboard().writer = std::move(writer); }
void SetClipboardText(const std::wstring& text) {
  TheClipboard().last = text;
  // Without a writer of its own the text goes to the window system's clipboard.
  if (TheClipboard().writer)
    TheClipboard().writer(text);
  else
    ::Win32SetClipboardText(text);
}
std::wstring GetLastClipboardText() { return TheClipboard().last; }

SEdit::SEdit() {
  focusable_ = TRUE;
  cursor_ = L"ibeam";
  colorSel_ = RGBA(0x99, 0xC9, 0xEF, 255);
}

HRESULT SEdit::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  rows_.width = -1;  // the font or the insets may change the rows
  if (EqualNoCase(name, L"readOnly")) {
    // Typing is not offered: every box of the program is read-only.
    readOnly_ = true;
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  if (EqualNoCase(name, L"colorSelBkgnd")) {
    return AfterAttribute(name, value, loading, ResolveColor(value, colorSel_) ? S_OK : E_FAIL);
  }
  if (EqualNoCase(name, L"inset")) {
    inset_ = ParseRectEdges(value);
    return AfterAttribute(name, value, loading, S_OK);
  }
  return SWindow::SetAttribute(name, value, loading);
}

void SEdit::OnInitFinished(pugi::xml_node node) { TakeNodeText(this, node); }

void SEdit::SetWindowText(LPCWSTR text) {
  SWindow::SetWindowText(text);
  selStart_ = selEnd_ = anchor_ = 0;
  scrollX_ = 0;
}

void SEdit::SetSel(int start, int end) {
  const int n = static_cast<int>(text_.size());
  if (start < 0) start = 0;
  if (end < 0 || end > n) end = n;
  start = std::min(start, n);
  selStart_ = std::min(start, end);
  selEnd_ = std::max(start, end);
  anchor_ = start;
  Invalidate();
}

void SEdit::GetSel(int* start, int* end) const {
  if (start) *start = selStart_;
  if (end) *end = selEnd_;
}

SStringW SEdit::GetSelText() const {
  return SStringW(text_.substr(selStart_, selEnd_ - selStart_).c_str());
}

BOOL SEdit::Copy() {
  if (selEnd_ <= selStart_) return FALSE;
  SetClipboardText(text_.substr(selStart_, selEnd_ - selStart_));
  return TRUE;
}

RECT SEdit::TextArea() const { return Deflate(Deflate(GetClientRect(), inset_), padding_); }

namespace {

// Scripts written without spaces (Han, kana, Hangul, full-width forms) may
// wrap between any two of their characters.
bool IsWide(wchar_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }
// Punctuation that never starts a row, and brackets that never end one.
constexpr wchar_t kNoRowStart[] = L"，。、；：？！）》」』】,.;:?!)]}";
constexpr wchar_t kNoRowEnd[] = L"（《「『【([{";

}  // namespace

bool SEdit::CanBreakBefore(int at) const {
  const wchar_t before = text_[at - 1], c = text_[at];
  if (std::wcschr(kNoRowStart, c) || std::wcschr(kNoRowEnd, before)) return false;
  return IsBlank(before) || IsBlank(c) || IsWide(before) || IsWide(c);
}

int SEdit::RowEnd(int start, int end, int width) {
  // The longest part that fits (one character at least): probed at doubling
  // lengths, so a long line is never measured whole for each of its rows,
  // then halved down.
  const int len = end - start;
  int fits = 0, over = len + 1;
  for (int n = 8;; n *= 2) {
    n = std::min(n, len);
    if (TextWidth(start, n) > width) {
      over = n;
      break;
    }
    fits = n;
    if (n == len) return end;
  }
  while (over - fits > 1) {
    const int mid = fits + (over - fits) / 2;
    (TextWidth(start, mid) <= width ? fits : over) = mid;
  }
  fits = std::max(fits, 1);
  // A word moves to the next row whole when the row can end before it;
  // blanks at the break stay at the end of the row.
  int cut = start + fits;
  for (int at = cut; at > start; --at)
    if (CanBreakBefore(at)) {
      cut = at;
      break;
    }
  while (cut < end && IsBlank(text_[cut])) ++cut;
  return cut;
}

std::vector<SEdit::Line> SEdit::Rows(int wrapWidth) {
  const int n = static_cast<int>(text_.size());
  if (!multiLines_) return {Line{0, n}};
  // Wrapping measures the text many times: its rows are kept for the width.
  if (wrapWidth > 0 && rows_.width == wrapWidth && rows_.text == text_) return rows_.rows;
  std::vector<Line> rows;
  for (int start = 0, i = 0; i <= n; ++i) {
    if (i < n && text_[i] != L'\n') continue;
    const int end = i > start && text_[i - 1] == L'\r' ? i - 1 : i;
    int at = start;
    do {
      const int rowEnd = wrapWidth > 0 ? RowEnd(at, end, wrapWidth) : end;
      rows.push_back({at, rowEnd - at});
      at = rowEnd;
    } while (at < end);
    start = i + 1;
  }
  if (wrapWidth > 0) rows_ = RowCache{text_, wrapWidth, rows};
  return rows;
}

SIZE SEdit::GetDesiredSize(int widthHint, int heightHint) {
  // The text as OnPaint lays it out: split at line feeds, wrapped to the width
  // given (inside the inset), not wrapped without one.
  const int roomW = inset_.left + inset_.right + padding_.left + padding_.right + margin_.left + margin_.right;
  const std::vector<Line> lines = Rows(widthHint > 0 ? std::max(1, widthHint - roomW) : 0);
  int width = 0;
  for (const Line& line : lines) width = std::max(width, TextWidth(line.start, line.len));
  SIZE sz{width + roomW, static_cast<int>(lines.size()) * LineHeight() + inset_.top + inset_.bottom + padding_.top +
                             padding_.bottom + margin_.top + margin_.bottom};
  if (bgSkin_) {
    const SIZE skin = bgSkin_->GetSkinSize();
    sz.cx = std::max(sz.cx, skin.cx);
    sz.cy = std::max(sz.cy, skin.cy);
  }
  return sz;
}

int SEdit::LineHeight() { return std::max(1, MeasureWndText(font_, L"Ag", 2, DT_SINGLELINE, -1).cy); }

int SEdit::TextWidth(int start, int len) {
  if (len <= 0) return 0;
  return MeasureWndText(font_, text_.c_str() + start, len, DT_SINGLELINE | DT_NOPREFIX, -1).cx;
}

int SEdit::CharFromPoint(POINT pt) {
  const RECT area = TextArea();
  const std::vector<Line> lines = Rows(Width(area));
  const int lh = LineHeight();
  int row = multiLines_ ? (pt.y - area.top) / lh : 0;
  row = std::clamp(row, 0, static_cast<int>(lines.size()) - 1);
  const Line& line = lines[row];
  const int x = pt.x - area.left + (multiLines_ ? 0 : scrollX_);
  // The boundary whose position is nearest to x.
  int best = 0, prev = 0;
  for (int i = 1; i <= line.len; ++i) {
    const int w = TextWidth(line.start, i);
    if (x < (prev + w) / 2) break;
    best = i;
    prev = w;
  }
  return line.start + best;
}

void SEdit::OnPaint(IRenderTarget* rt) {
  const RECT area = TextArea();
  const std::vector<Line> lines = Rows(Width(area));
  const int lh = LineHeight();
  // More rows than the box holds: whole rows only, the last one shown ending
  // in an ellipsis.
  size_t shown = lines.size();
  if (multiLines_ && dotted_) shown = std::min<size_t>(shown, std::max(1, Height(area) / lh));
  rt->PushClipRect(area);
  int top = multiLines_ ? area.top : area.top + (Height(area) - lh) / 2;
  for (size_t row = 0; row < shown && top < area.bottom; ++row, top += lh) {
    const Line& line = lines[row];
    const int left = area.left - (multiLines_ ? 0 : scrollX_);
    // Selection band behind the text of this row.
    const int s = std::max(selStart_, line.start), e = std::min(selEnd_, line.start + line.len);
    if (e > s) {
      const int x0 = left + TextWidth(line.start, s - line.start);
      const int x1 = left + TextWidth(line.start, e - line.start);
      rt->FillRectangle(RECT{x0, top, x1, top + lh}, IsFocused() ? colorSel_ : RGBA(0xDD, 0xDD, 0xDD, 255));
    }
    if (row + 1 == shown && shown < lines.size()) {
      std::wstring last = text_.substr(line.start, line.len);
      while (!last.empty() && IsBlank(last.back())) last.pop_back();
      last += L'\u2026';
      DrawText(rt, last.c_str(), static_cast<int>(last.size()), RECT{left, top, area.right, top + lh},
               DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else if (line.len > 0) {
      RECT rc{left, top, std::max<int>(area.right, left + TextWidth(line.start, line.len)), top + lh};
      DrawText(rt, text_.c_str() + line.start, line.len, rc, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
    }
  }
  rt->PopClip();
}

void SEdit::OnLButtonDown(UINT flags, POINT pt) {
  SetFocus();
  SetCapture();
  const int at = CharFromPoint(pt);
  if ((flags & MK_SHIFT) && selEnd_ >= selStart_) {
    selStart_ = std::min(anchor_, at);
    selEnd_ = std::max(anchor_, at);
  } else {
    anchor_ = selStart_ = selEnd_ = at;
  }
  selecting_ = true;
  Invalidate();
}

void SEdit::OnMouseMove(UINT, POINT pt) {
  if (!selecting_) return;
  const int at = CharFromPoint(pt);
  selStart_ = std::min(anchor_, at);
  selEnd_ = std::max(anchor_, at);
  if (!multiLines_) {
    // Keep the dragged end in view.
    const RECT area = TextArea();
    const int x = TextWidth(0, at);
    if (x - scrollX_ > Width(area)) scrollX_ = x - Width(area);
    if (x < scrollX_) scrollX_ = x;
  }
  Invalidate();
}

void SEdit::OnLButtonUp(UINT, POINT) {
  selecting_ = false;
  ReleaseCapture();
}

BOOL SEdit::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The Ctrl key is tracked here: the key messages are all this box sees.
  if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && wParam == VK_CONTROL) {
    ctrlDown_ = msg == WM_KEYDOWN;
    return TRUE;
  }
  if (msg == WM_KILLFOCUS) ctrlDown_ = false;
  if (msg == WM_KEYDOWN) {
    const bool ctrl = ctrlDown_;
    if (ctrl && (wParam == 'C' || wParam == VK_INSERT)) {
      Copy();
      return TRUE;
    }
    if (ctrl && wParam == 'A') {
      SetSel(0, -1);
      return TRUE;
    }
    return TRUE;  // read-only: keys change nothing
  }
  if (msg == WM_CHAR) {
    // Ctrl+C and Ctrl+A arrive as control characters where key states are unknown.
    if (wParam == 3) Copy();
    else if (wParam == 1) SetSel(0, -1);
    return TRUE;
  }
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

}  // namespace SOUI
