// A stand-in web engine: exports the calls the program makes, records them
// with their arguments, and lets a test steer its answers (consumed input, the
// cursor kind, the view's pixels) and play the page (repaints, script calls
// of bound functions). Built a second time without wkeSetFocus and jsToStringW.
#include <cairo.h>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "win32/gdi.h"
#include "wke/wke.h"

// C linkage and default visibility keep each function's plain name and export it from the library.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Every recorded call, each ended by a semicolon. fakeWkeLog reads it and fakeWkeClearLog empties
// it.
std::string g_log;
// The value every Fire*Event call returns.
bool g_consume = true;
int g_cursorKind = 1;
// The only view the fake creates. Any other non-null handle is logged as "other".
wkeWebView const kView = reinterpret_cast<wkeWebView>(0x5EED);
// Set by wkeOnPaintUpdated, and cleared by wkeDestroyWebView on kView and by fakeWkeForget.
wkePaintUpdatedCallback g_paintUpdated = nullptr;
void* g_paintParam = nullptr;
// The view's pixels: a surface, a cairo context on it and a DC wrapping that context.
// fakeWkeFillView replaces all three together.
cairo_surface_t* g_viewSurface = nullptr;
cairo_t* g_viewCairo = nullptr;
HDC g_viewDc = nullptr;

struct Bound {
  wkeJsNativeFunction fn;
  void* param;
};
std::map<std::string, Bound> g_bound;
// Arguments of the script call in progress.
std::vector<std::wstring> g_args;

// The comma operator appends the text and then the separator.
void Record(const std::string& what) { g_log += what, g_log += ";"; }
std::string Num(long long v) { return std::to_string(v); }
std::string ViewName(wkeWebView view) { return view == kView ? "view" : view ? "other" : "null"; }
std::string Narrow(const WCHAR* text) {
  std::string out;
  // A null text gives an empty string, and each non-ASCII character becomes '?'.
  for (; text && *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}
}  // namespace

// The pointer stays valid only until the log next changes.
EXPORT const char* fakeWkeLog() { return g_log.c_str(); }
EXPORT void fakeWkeClearLog() { g_log.clear(); }
EXPORT void fakeWkeSetConsume(bool consume) { g_consume = consume; }
EXPORT void fakeWkeSetCursorKind(int kind) { g_cursorKind = kind; }
// The page repainted an area of the view.
EXPORT void fakeWkeRepaint(int x, int y, int cx, int cy) {
  // The callback gets the view DC, which is null until fakeWkeFillView has run.
  if (g_paintUpdated) g_paintUpdated(kView, g_paintParam, g_viewDc, x, y, cx, cy);
}
// The view's pixels: one premultiplied colour (0xAARRGGBB) over w x h.
EXPORT void fakeWkeFillView(int w, int h, unsigned int argb) {
  // The old objects are freed in the reverse order of their creation: the DC, then the context,
  // then the surface.
  if (g_viewDc) DeleteDC(g_viewDc);
  if (g_viewCairo) cairo_destroy(g_viewCairo);
  if (g_viewSurface) cairo_surface_destroy(g_viewSurface);
  g_viewSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  g_viewCairo = cairo_create(g_viewSurface);
  const double a = ((argb >> 24) & 0xFF) / 255.0;
  // cairo_set_source_rgba takes an unpremultiplied colour, so each channel is divided by alpha.
  // For example, 0x80800000 gives a red of (128/255)/(128/255) = 1.0. A zero alpha gives black.
  auto c = [&](int shift) { return a > 0 ? ((argb >> shift) & 0xFF) / 255.0 / a : 0.0; };
  // SOURCE writes the colour and alpha as given, without blending them over the surface.
  cairo_set_operator(g_viewCairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(g_viewCairo, c(16), c(8), c(0), a);
  cairo_paint(g_viewCairo);
  g_viewDc = Win32CreateCairoDc(g_viewCairo);
}
// The page calls a bound function with text arguments; returns its result.
EXPORT jsValue fakeWkeCallBound(const char* name, const WCHAR* a0, const WCHAR* a1, const WCHAR* a2) {
  auto it = g_bound.find(name);
  // -1 means no function is bound under that name.
  if (it == g_bound.end()) return -1;
  // Null arguments become empty strings. Because jsArg(i) returns i, jsToStringW(i) reads
  // g_args[i].
  g_args = {a0 ? a0 : L"", a1 ? a1 : L"", a2 ? a2 : L""};
  // jsArg and jsToStringW never look at the exec state.
  jsValue result = it->second.fn(reinterpret_cast<jsExecState>(0xE5), it->second.param);
  g_args.clear();
  return result;
}
// Drops the bindings and the paint callback between tests. The log and the pixels stay.
EXPORT void fakeWkeForget() {
  g_bound.clear();
  g_paintUpdated = nullptr;
  g_paintParam = nullptr;
}

EXPORT void wkeInitializeEx(const wkeSettings* settings) { Record(settings ? "wkeInitializeEx(settings)" : "wkeInitializeEx(null)"); }
EXPORT void wkeShutdown() { Record("wkeShutdown"); }
EXPORT wkeWebView wkeCreateWebView() {
  Record("wkeCreateWebView");
  return kView;
}
EXPORT void wkeDestroyWebView(wkeWebView view) {
  Record("wkeDestroyWebView(" + ViewName(view) + ")");
  // As an engine does: a view that is gone never calls back.
  if (view == kView) {
    g_paintUpdated = nullptr;
    g_paintParam = nullptr;
  }
}
EXPORT void wkeSetHandle(wkeWebView view, HWND wnd) {
  // The window handle is logged as a number.
  Record("wkeSetHandle(" + ViewName(view) + "," + (wnd ? Num(reinterpret_cast<intptr_t>(wnd)) : "null") + ")");
}
EXPORT void wkeSetNavigationToNewWindowEnable(wkeWebView view, bool enable) {
  Record("wkeSetNavigationToNewWindowEnable(" + ViewName(view) + "," + (enable ? "true" : "false") + ")");
}
EXPORT void wkeResize(wkeWebView view, int w, int h) { Record("wkeResize(" + ViewName(view) + "," + Num(w) + "," + Num(h) + ")"); }
// Only kView has a DC, and it is null until fakeWkeFillView has run.
EXPORT HDC wkeGetViewDC(wkeWebView view) { return view == kView ? g_viewDc : nullptr; }
// A fixed caret rectangle that tests can compare against.
EXPORT wkeRect wkeGetCaret(wkeWebView view) { return view == kView ? wkeRect{10, 20, 2, 16} : wkeRect{}; }
EXPORT void wkeKillFocus(wkeWebView view) { Record("wkeKillFocus(" + ViewName(view) + ")"); }
EXPORT int wkeGetCursorInfoType(wkeWebView view) { return view == kView ? g_cursorKind : 0; }
EXPORT void wkeLoadURL(wkeWebView view, const utf8* url) {
  // The loader's own test calls with the view it made; keep its old form.
  Record(std::string("wkeLoadURL ") + url);
  (void)view;
}
EXPORT void wkeSetCookieJarFullPath(wkeWebView view, const WCHAR* path) {
  Record("wkeSetCookieJarFullPath(" + ViewName(view) + "," + Narrow(path) + ")");
}
EXPORT void wkeSetLocalStorageFullPath(wkeWebView view, const WCHAR* path) {
  Record("wkeSetLocalStorageFullPath(" + ViewName(view) + "," + Narrow(path) + ")");
}
EXPORT bool wkeFireMouseEvent(wkeWebView view, unsigned int msg, int x, int y, unsigned int flags) {
  Record("mouse(" + ViewName(view) + "," + Num(msg) + "," + Num(x) + "," + Num(y) + "," + Num(flags) + ")");
  return g_consume;
}
EXPORT bool wkeFireMouseWheelEvent(wkeWebView view, int x, int y, int delta, unsigned int flags) {
  Record("wheel(" + ViewName(view) + "," + Num(x) + "," + Num(y) + "," + Num(delta) + "," + Num(flags) + ")");
  return g_consume;
}
EXPORT bool wkeFireKeyDownEvent(wkeWebView view, unsigned int code, unsigned int flags, bool system) {
  Record("keydown(" + ViewName(view) + "," + Num(code) + "," + Num(flags) + "," + (system ? "true" : "false") + ")");
  return g_consume;
}
EXPORT bool wkeFireKeyUpEvent(wkeWebView view, unsigned int code, unsigned int flags, bool system) {
  Record("keyup(" + ViewName(view) + "," + Num(code) + "," + Num(flags) + "," + (system ? "true" : "false") + ")");
  return g_consume;
}
EXPORT bool wkeFireKeyPressEvent(wkeWebView view, unsigned int code, unsigned int flags, bool system) {
  Record("keypress(" + ViewName(view) + "," + Num(code) + "," + Num(flags) + "," + (system ? "true" : "false") + ")");
  return g_consume;
}
EXPORT void wkeOnPaintUpdated(wkeWebView view, wkePaintUpdatedCallback callback, void* param) {
  Record("wkeOnPaintUpdated(" + ViewName(view) + ")");
  g_paintUpdated = callback;
  g_paintParam = param;
}
EXPORT jsValue wkeRunJSW(wkeWebView view, const WCHAR* script) {
  Record("wkeRunJSW(" + ViewName(view) + "," + Narrow(script) + ")");
  return 0;
}
EXPORT void wkeJsBindFunction(const char* name, wkeJsNativeFunction fn, void* param, unsigned int argCount) {
  Record(std::string("wkeJsBindFunction(") + name + "," + Num(argCount) + ")");
  // Binding the same name again replaces the earlier function.
  g_bound[name] = Bound{fn, param};
}
// An argument's value is just its index, and undefined is the fixed value 7, so tests can tell the
// two apart.
EXPORT jsValue jsArg(jsExecState, int index) { return index; }
EXPORT jsValue jsUndefined() { return 7; }
#ifndef FAKE_WKE_LACKS_TWO
EXPORT void wkeSetFocus(wkeWebView view) { Record("wkeSetFocus(" + ViewName(view) + ")"); }
EXPORT const WCHAR* jsToStringW(jsExecState, jsValue v) {
  // A negative or out-of-range value gives an empty string.
  return v >= 0 && static_cast<size_t>(v) < g_args.size() ? g_args[static_cast<size_t>(v)].c_str() : L"";
}

// The stand-in keeps to the signatures the program calls through.
#define WKE_SAME_TYPE(name) static_assert(std::is_same_v<decltype(&name), FN_##name>, #name);
// Each function that WKE_FUNCTIONS names must have exactly its FN_ pointer type.
WKE_FUNCTIONS(WKE_SAME_TYPE)
static_assert(std::is_same_v<decltype(&wkeInitializeEx), FN_wkeInitializeEx>);
#endif
