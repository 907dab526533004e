// A stand-in web engine: exports the calls the program makes and records
// them. Built a second time without wkeSetFocus and jsToStringW.
#include <string>
#include <type_traits>

#include "wke/wke.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_log;
void Record(const char* what) { g_log += what, g_log += ";"; }
wkeWebView const kView = reinterpret_cast<wkeWebView>(0x5EED);
}  // namespace

EXPORT const char* fakeWkeLog() { return g_log.c_str(); }

EXPORT void wkeInitializeEx(const wkeSettings* settings) { Record(settings ? "wkeInitializeEx(settings)" : "wkeInitializeEx(null)"); }
EXPORT void wkeShutdown() { Record("wkeShutdown"); }
EXPORT wkeWebView wkeCreateWebView() { return kView; }
EXPORT void wkeDestroyWebView(wkeWebView) {}
EXPORT void wkeSetHandle(wkeWebView, HWND) {}
EXPORT void wkeSetNavigationToNewWindowEnable(wkeWebView, bool) {}
EXPORT void wkeResize(wkeWebView, int, int) {}
EXPORT HDC wkeGetViewDC(wkeWebView) { return nullptr; }
EXPORT wkeRect wkeGetCaret(wkeWebView view) { return view == kView ? wkeRect{10, 20, 2, 16} : wkeRect{}; }
EXPORT void wkeKillFocus(wkeWebView) {}
EXPORT int wkeGetCursorInfoType(wkeWebView) { return 1; }
EXPORT void wkeLoadURL(wkeWebView, const utf8* url) { Record((std::string("wkeLoadURL ") + url).c_str()); }
EXPORT void wkeSetCookieJarFullPath(wkeWebView, const WCHAR*) {}
EXPORT void wkeSetLocalStorageFullPath(wkeWebView, const WCHAR*) {}
EXPORT bool wkeFireMouseEvent(wkeWebView, unsigned int, int, int, unsigned int) { return true; }
EXPORT bool wkeFireMouseWheelEvent(wkeWebView, int, int, int, unsigned int) { return true; }
EXPORT bool wkeFireKeyDownEvent(wkeWebView, unsigned int, unsigned int, bool) { return true; }
EXPORT bool wkeFireKeyUpEvent(wkeWebView, unsigned int, unsigned int, bool) { return true; }
EXPORT bool wkeFireKeyPressEvent(wkeWebView, unsigned int, unsigned int, bool) { return true; }
EXPORT void wkeOnPaintUpdated(wkeWebView, wkePaintUpdatedCallback, void*) {}
EXPORT jsValue wkeRunJSW(wkeWebView, const WCHAR*) { return 0; }
EXPORT void wkeJsBindFunction(const char*, wkeJsNativeFunction, void*, unsigned int) {}
EXPORT jsValue jsArg(jsExecState, int index) { return index; }
EXPORT jsValue jsUndefined() { return 7; }
#ifndef FAKE_WKE_LACKS_TWO
EXPORT void wkeSetFocus(wkeWebView) {}
EXPORT const WCHAR* jsToStringW(jsExecState, jsValue) { return L""; }

// The stand-in keeps to the signatures the program calls through.
#define WKE_SAME_TYPE(name) static_assert(std::is_same_v<decltype(&name), FN_##name>, #name);
WKE_FUNCTIONS(WKE_SAME_TYPE)
static_assert(std::is_same_v<decltype(&wkeInitializeEx), FN_wkeInitializeEx>);
#endif
