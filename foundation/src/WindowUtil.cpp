/*
 * Finds, raises and hides top-level windows by class and title, reads their text and class names,
 * measures text in a window's font, and keeps rectangles inside bounds. A search can poll until a
 * deadline and then pass the window to the raising helpers. Those helpers show the window, restore
 * it if minimized and make it the foreground window.
 */
#include "foundation/WindowUtil.h"

#include "foundation/TextConvert.h"
#include "soui/IRender.h"
#include "soui/SApp.h"
#include "soui/SWnd.h"
#include "win32/messages.h"
#include "win32/threads.h"
#include "win32/windowing.h"

namespace {

constexpr int kTextBuffer = 260;
constexpr DWORD kLookIntervalMs = 100;

// An empty string becomes null, which FindWindowW takes to match any class or title.
LPCWSTR OrAny(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

// A window's text or class name through a fixed buffer.
std::wstring ReadWindowString(HWND hwnd, int (*read)(HWND, LPWSTR, int)) {
  if (!hwnd) return std::wstring();
  wchar_t buffer[kTextBuffer] = {0};
  // Longer text is cut to fit the buffer, so at most 259 characters come back.
  read(hwnd, buffer, kTextBuffer);
  return buffer;
}

}  // namespace

HWND FindWindowByText(const std::wstring& className, const std::wstring& title) {
  return ::FindWindowW(OrAny(className), OrAny(title));
}

HWND FindWindowTimeout(const std::wstring& className, const std::wstring& title, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (HWND found = FindWindowByText(className, title)) return found;
    // Unsigned tick subtraction stays correct when the counter wraps; a timeout of 0 still makes
    // one search.
    if (::GetTickCount() - start >= timeoutMs) return nullptr;
    ::Sleep(kLookIntervalMs);
  }
}

bool FindAndRaiseWindow(const std::wstring& className, const std::wstring& title, DWORD timeoutMs) {
  HWND hwnd = FindWindowTimeout(className, title, timeoutMs);
  if (!hwnd) return false;
  BringWindowToFront(hwnd);
  return true;
}

BOOL BringWindowToFront(HWND hwnd) {
  if (!hwnd) return FALSE;
  ::ShowWindow(hwnd, SW_SHOW);
  // SendMessageW returns only after the window has handled the restore, so it is no longer
  // minimized when made foreground.
  if (::IsIconic(hwnd)) ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  // The window system keeps no input state per thread here, so a foreground
  // window of another thread needs no attaching before the switch.
  return ::SetForegroundWindow(hwnd);
}

void RaiseWindowToTop(HWND hwnd) {
  BringWindowToFront(hwnd);
  ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Minimized before hidden, so a later BringWindowToFront finds it iconic and restores it.
void MinimizeAndHide(HWND hwnd) {
  ::ShowWindow(hwnd, SW_MINIMIZE);
  ::ShowWindow(hwnd, SW_HIDE);
}

std::wstring GetWindowTextString(HWND hwnd) { return ReadWindowString(hwnd, &::GetWindowTextW); }

std::string GetWindowTextStringA(HWND hwnd) { return WideByte2Acsi(GetWindowTextString(hwnd)); }

std::wstring GetWindowClassString(HWND hwnd) { return ReadWindowString(hwnd, &::GetClassNameW); }

std::string GetWindowClassStringA(HWND hwnd) { return WideByte2Acsi(GetWindowClassString(hwnd)); }

SIZE MeasureMultiLineText(const std::wstring& text, bool splitLines, SOUI::SWindow* window) {
  SIZE size{0, 0};
  SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr();
  if (text.empty() || !window || !app || !app->GetRenderFactory()) return size;
  SOUI::IRenderTarget* rt = nullptr;
  if (!app->GetRenderFactory()->CreateRenderTarget(&rt, 0, 0) || !rt) return size;
  // The font the window paints its text with: its own, else the default one.
  SOUI::IFont* font = window->GetFont();
  // Either branch leaves this code holding one reference to the font, which is dropped below once
  // the render target has selected it.
  if (font) font->AddRef();
  else font = app->CreateFontFromText(L"", window->GetScale());
  if (SOUI::IFont* old = rt->SelectFont(font)) old->Release();
  if (font) font->Release();
  if (!splitLines) {
    size = rt->MeasureText(text.c_str(), static_cast<int>(text.size()));
  } else {
    size_t start = 0;
    for (;;) {
      const size_t feed = text.find(L'\n', start);
      const size_t end = feed == std::wstring::npos ? text.size() : feed;
      // Example: "a\n\nbc" measures "a", "" and "bc"; the width is the widest of the three and the
      // height is their sum. A trailing '\n' likewise adds an empty last line.
      const SIZE line = rt->MeasureText(text.c_str() + start, static_cast<int>(end - start));
      if (line.cx > size.cx) size.cx = line.cx;
      size.cy += line.cy;
      if (feed == std::wstring::npos) break;
      start = feed + 1;
    }
  }
  rt->Release();
  return size;
}

bool MoveRectInside(RECT* rc, const RECT* bound) {
  if (!rc || !bound) return false;
  const LONG w = rc->right - rc->left, h = rc->bottom - rc->top;
  // A rectangle larger than the bound in either direction is left unchanged and false is returned.
  if (w > bound->right - bound->left || h > bound->bottom - bound->top) return false;
  LONG x = rc->left, y = rc->top;
  if (x < bound->left) x = bound->left;
  // Example: rc {90,0,110,10} in bound {0,0,100,100} has w 20, so x becomes 80 and rc becomes
  // {80,0,100,10}.
  if (x + w > bound->right) x = bound->right - w;
  if (y < bound->top) y = bound->top;
  if (y + h > bound->bottom) y = bound->bottom - h;
  *rc = RECT{x, y, x + w, y + h};
  return true;
}
