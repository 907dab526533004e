/*
 * Ties a toolkit window to an off-screen engine view. WM_CREATE makes the view, gives it the host
 * window, turns off navigation to new windows, registers a paint callback and loads the url. The
 * callback only invalidates the changed rectangle, and the next WM_PAINT copies that part of the
 * view's device context onto the render target. Mouse, wheel and key messages are offered to the
 * view first and go on to the window when the engine does not take them. Each engine function
 * pointer is checked before it is called.
 */
#include "controls/SWkeWebkit.h"

#include <algorithm>

#include "wke/WkeLoader.h"
#include "foundation/ProgramPaths.h"
#include "foundation/StringConvert.h"
#include "soui/SAttrParse.h"
#include "win32/gdi.h"
#include "win32/imm.h"
#include "win32/messages.h"

namespace SOUI {
namespace {

// Keys: the repeat and extended-key bits of the key flags.
constexpr UINT kKeyFlagsMask = 0x4100;
// Mouse: left, right, shift, control, middle.
constexpr UINT kMouseFlagsMask = 0x1F;

// Empty overlaps come back as all zeros, so callers see zero width and skip; {0,0,10,10} and
// {5,5,20,20} give {5,5,10,10}.
RECT Intersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
  return r;
}

// The toolkit names its cursors; these are the names of the system ids the view asks for.
LPCWSTR CursorNameOfId(int id) {
  // Any id not listed gives "arrow".
  switch (id) {
    case 32515: return L"cross";
    case 32649: return L"hand";
    case 32513: return L"ibeam";
    case 32514: return L"wait";
    case 32651: return L"help";
    case 32644: return L"sizewe";
    case 32645: return L"sizens";
    case 32643: return L"sizenesw";
    case 32642: return L"sizenwse";
    case 32646: return L"sizeall";
    default: return L"arrow";
  }
}

}  // namespace

// Several kinds share one id. Any kind not listed, including the 0 that OnViewCursor uses without
// a view, gets the default id.
int SWkeWebkit::CursorIdOfKind(int kind) {
  switch (kind) {
    case 1: return 32515;
    case 2: return 32649;
    case 3: return 32513;
    case 4: return 32514;
    case 5: return 32651;
    case 6: case 13: case 15: case 19: return 32644;
    case 7: case 10: case 14: case 18: return 32645;
    case 8: case 12: case 16: return 32643;
    case 9: case 11: case 17: return 32642;
    case 29: return 32646;
    default: return 32512;
  }
}

HRESULT SWkeWebkit::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  // Null names and names other than url go to the base unchanged.
  if (!name || !EqualNoCase(name, L"url")) return SWindow::SetAttribute(name, value, loading);
  url_ = value ? value : L"";
  HRESULT hr = S_OK;
  // While loading, or before the view exists, the url is only stored; OnCreateView loads it later.
  if (!loading && view_) {
    LoadUrl();
    hr = S_FALSE;
  }
  return AfterAttribute(name, value, loading, hr);
}

void SWkeWebkit::LoadUrl() {
  if (!view_) return;
  // One file serves both cookies and local storage, and both paths are set on every load, before
  // the url.
  const SStringW cookies = GetCookieFilePath();
  if (wke::wkeSetCookieJarFullPath) wke::wkeSetCookieJarFullPath(view_, cookies.c_str());
  if (wke::wkeSetLocalStorageFullPath) wke::wkeSetLocalStorageFullPath(view_, cookies.c_str());
  if (wke::wkeLoadURL) wke::wkeLoadURL(view_, SStringW2Utf8(url_).c_str());
}

BOOL SWkeWebkit::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Preset to 0, so each branch that returns without setting it reports 0.
  result = 0;
  switch (msg) {
    case WM_PAINT:
      OnPaintView(reinterpret_cast<IRenderTarget*>(wParam));
      return TRUE;
    case WM_CREATE:
      result = OnCreateView();
      return TRUE;
    case WM_DESTROY:
      OnDestroyView();
      return TRUE;
    case WM_SIZE:
      // The base sees the size first and its result is dropped; the view then takes the new width
      // and height from lParam.
      SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
      result = 0;
      if (view_ && wke::wkeResize) wke::wkeResize(view_, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_SETFOCUS:
      // Focus puts this window's own cursor name back on the container.
      if (GetContainer()) GetContainer()->SetCursorName(GetCursorName());
      if (view_ && wke::wkeSetFocus) wke::wkeSetFocus(view_);
      return TRUE;
    case WM_KILLFOCUS:
      if (view_ && wke::wkeKillFocus) wke::wkeKillFocus(view_);
      SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
      result = 0;
      return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
      using KeyFn = bool (*)(wkeWebView, unsigned int, unsigned int, bool);
      KeyFn fire = msg == WM_KEYDOWN ? wke::wkeFireKeyDownEvent
                   : msg == WM_KEYUP ? wke::wkeFireKeyUpEvent
                                     : wke::wkeFireKeyPressEvent;
      // A key the view does not take breaks out of the switch, so the window still gets it.
      const UINT flags = HIWORD(lParam) & kKeyFlagsMask;
      if (view_ && fire && fire(view_, static_cast<unsigned int>(wParam), flags, false)) return TRUE;
      break;
    }
    case WM_IME_STARTCOMPOSITION:
      OnImeStartComposition();
      return TRUE;
    case WM_SETCURSOR:
      OnViewCursor();
      // TRUE reports the cursor as set, after OnViewCursor has chosen it.
      result = TRUE;
      return TRUE;
    case WM_GETDLGCODE:
      result = 0xFFFF;  // every key
      return TRUE;
    default:
      break;
  }
  // Input the page leaves goes on to the window.
  if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK && OnMouse(msg, wParam, lParam)) return TRUE;
  if (msg == WM_MOUSEWHEEL && OnWheel(wParam, lParam)) return TRUE;
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

LRESULT SWkeWebkit::OnCreateView() {
  // A missing create function or a failed create leaves view_ null, which makes every later engine
  // call here do nothing; 1 is returned.
  view_ = wke::wkeCreateWebView ? wke::wkeCreateWebView() : nullptr;
  if (!view_) return 1;
  if (wke::wkeSetHandle) wke::wkeSetHandle(view_, GetContainer() ? GetContainer()->GetHostHwnd() : nullptr);
  if (wke::wkeSetNavigationToNewWindowEnable) wke::wkeSetNavigationToNewWindowEnable(view_, false);
  if (wke::wkeOnPaintUpdated) wke::wkeOnPaintUpdated(view_, &SWkeWebkit::OnPaintUpdated, this);
  LoadUrl();
  // Makes the window focusable, so the SetFocus on a mouse press can take effect.
  SetAttribute(L"focusable", L"1", FALSE);
  return 0;
}

void SWkeWebkit::OnDestroyView() {
  if (!view_) return;
  wkeWebView view = view_;
  // Cleared first: nothing reaches the engine with a view it has freed.
  view_ = nullptr;
  // The host window is detached before the view is destroyed.
  if (wke::wkeSetHandle) wke::wkeSetHandle(view, nullptr);
  if (wke::wkeDestroyWebView) wke::wkeDestroyWebView(view);
}

void SWkeWebkit::OnPaintUpdated(wkeWebView, void* param, HDC, int x, int y, int cx, int cy) {
  auto* self = static_cast<SWkeWebkit*>(param);
  // A callback that arrives after destruction does nothing. Otherwise view offsets move by the
  // client origin: client (100,50) and update (10,20,30,40) invalidate (110,70)-(140,110).
  if (!self || !self->view_) return;
  const RECT client = self->GetClientRect();
  self->InvalidateRect(RECT{client.left + x, client.top + y, client.left + x + cx, client.top + y + cy});
}

void SWkeWebkit::OnPaintView(IRenderTarget* rt) {
  if (!rt || !view_ || !wke::wkeGetViewDC) return;
  const RECT client = GetClientRect();
  // Only the clipped part of the client area is copied.
  const RECT area = Intersection(rt->GetClipBox(), client);
  const int cx = area.right - area.left, cy = area.bottom - area.top;
  if (cx <= 0 || cy <= 0) return;
  HDC source = wke::wkeGetViewDC(view_);
  if (!source) return;
  HDC dc = rt->GetDC(0);
  // Source offsets are relative to the client area: client at (100,50) and area at (120,60) read
  // from (20,10) in the view.
  const int xs = area.left - client.left, ys = area.top - client.top;
  // At full opacity the pixels are copied; otherwise they are blended using the view's per-pixel
  // alpha and the window's alpha as a constant.
  if (GetAlpha() == 255) {
    BitBlt(dc, area.left, area.top, cx, cy, source, xs, ys, SRCCOPY);
  } else {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, GetAlpha(), AC_SRC_ALPHA};
    AlphaBlend(dc, area.left, area.top, cx, cy, source, xs, ys, cx, cy, blend);
  }
  rt->ReleaseDC(dc);
}

bool SWkeWebkit::OnMouse(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A press takes focus and capture, so a drag outside the window still reaches the view; any
  // release frees the capture.
  if (msg == WM_LBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_RBUTTONDOWN) {
    SetFocus();
    SetCapture();
  } else if (msg == WM_LBUTTONUP || msg == WM_MBUTTONUP || msg == WM_RBUTTONUP) {
    ReleaseCapture();
  }
  if (!view_ || !wke::wkeFireMouseEvent) return false;
  const RECT client = GetClientRect();
  // Coordinates are made relative to the client area.
  const int x = GET_X_LPARAM(lParam) - client.left;
  const int y = GET_Y_LPARAM(lParam) - client.top;
  return wke::wkeFireMouseEvent(view_, msg, x, y, static_cast<unsigned int>(wParam) & kMouseFlagsMask);
}

bool SWkeWebkit::OnWheel(WPARAM wParam, LPARAM lParam) {
  if (!view_ || !wke::wkeFireMouseWheelEvent) return false;
  // Wheel positions are taken relative to the window rectangle, not the client rectangle used for
  // other mouse messages.
  const RECT window = GetWindowRect();
  const int x = GET_X_LPARAM(lParam) - window.left;
  const int y = GET_Y_LPARAM(lParam) - window.top;
  // The high word is read as signed, so 0xFF88 becomes -120.
  const int delta = static_cast<short>(HIWORD(wParam));
  return wke::wkeFireMouseWheelEvent(view_, x, y, delta, static_cast<unsigned int>(wParam) & kMouseFlagsMask);
}

void SWkeWebkit::OnImeStartComposition() {
  if (!view_ || !wke::wkeGetCaret) return;
  const wkeRect caret = wke::wkeGetCaret(view_);
  const RECT client = GetClientRect();
  const LONG left = client.left + caret.x, top = client.top + caret.y;
  const RECT area{left, top, left + caret.w, top + caret.h};
  const HWND host = GetContainer() ? GetContainer()->GetHostHwnd() : nullptr;
  HIMC context = ImmGetContext(host);
  if (!context) return;
  // Both windows are placed at the caret's bottom left, and the caret rectangle is the area the
  // candidate list keeps clear of.
  CANDIDATEFORM candidate{0, CFS_EXCLUDE, POINT{left, area.bottom}, area};
  COMPOSITIONFORM composition{CFS_POINT, POINT{left, area.bottom}, area};
  ImmSetCandidateWindow(context, &candidate);
  ImmSetCompositionWindow(context, &composition);
  ImmReleaseContext(host, context);
}

void SWkeWebkit::OnViewCursor() {
  const int kind = view_ && wke::wkeGetCursorInfoType ? wke::wkeGetCursorInfoType(view_) : 0;
  // The engine's kind maps to a system id and then to a toolkit cursor name.
  if (GetContainer()) GetContainer()->SetCursorName(CursorNameOfId(CursorIdOfKind(kind)));
}

}  // namespace SOUI
