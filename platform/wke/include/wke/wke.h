// The web engine's types and the signatures of the calls the program makes.
// The engine is a separate module loaded at run time; nothing links against
// it, so only the function-pointer types are declared here.
#pragma once

#include <cstdint>

#include "win32/types.h"

typedef struct _tagWkeWebView* wkeWebView;  // null means no view
typedef void* jsExecState;                   // state of one native call from script
typedef int64_t jsValue;
typedef char utf8;

// The caret of the focused editable element, in view coordinates.
struct wkeRect {
  int x;
  int y;
  int w;
  int h;
};

struct wkeSettings;  // engine start-up settings; the program passes none

// After the page repaints an area: (view, parameter, device context, x, y, width, height).
typedef void (*wkePaintUpdatedCallback)(wkeWebView webView, void* param, HDC hdc, int x, int y, int cx, int cy);
// A native function callable from the page's script; returns the call's result.
typedef jsValue (*wkeJsNativeFunction)(jsExecState es, void* param);

typedef void (*FN_wkeInitializeEx)(const wkeSettings* settings);
typedef void (*FN_wkeShutdown)();
typedef wkeWebView (*FN_wkeCreateWebView)();
typedef void (*FN_wkeDestroyWebView)(wkeWebView webView);
typedef void (*FN_wkeSetHandle)(wkeWebView webView, HWND wnd);
typedef void (*FN_wkeSetNavigationToNewWindowEnable)(wkeWebView webView, bool enable);
typedef void (*FN_wkeResize)(wkeWebView webView, int w, int h);
typedef HDC (*FN_wkeGetViewDC)(wkeWebView webView);
typedef wkeRect (*FN_wkeGetCaret)(wkeWebView webView);
typedef void (*FN_wkeSetFocus)(wkeWebView webView);
typedef void (*FN_wkeKillFocus)(wkeWebView webView);
typedef int (*FN_wkeGetCursorInfoType)(wkeWebView webView);
typedef void (*FN_wkeLoadURL)(wkeWebView webView, const utf8* url);
typedef void (*FN_wkeSetCookieJarFullPath)(wkeWebView webView, const WCHAR* path);
typedef void (*FN_wkeSetLocalStorageFullPath)(wkeWebView webView, const WCHAR* path);
typedef bool (*FN_wkeFireMouseEvent)(wkeWebView webView, unsigned int message, int x, int y, unsigned int flags);
typedef bool (*FN_wkeFireMouseWheelEvent)(wkeWebView webView, int x, int y, int delta, unsigned int flags);
typedef bool (*FN_wkeFireKeyDownEvent)(wkeWebView webView, unsigned int virtualKeyCode, unsigned int flags,
                                       bool systemKey);
typedef bool (*FN_wkeFireKeyUpEvent)(wkeWebView webView, unsigned int virtualKeyCode, unsigned int flags,
                                     bool systemKey);
typedef bool (*FN_wkeFireKeyPressEvent)(wkeWebView webView, unsigned int charCode, unsigned int flags,
                                        bool systemKey);
typedef void (*FN_wkeOnPaintUpdated)(wkeWebView webView, wkePaintUpdatedCallback callback, void* param);
typedef jsValue (*FN_wkeRunJSW)(wkeWebView webView, const WCHAR* script);
typedef void (*FN_wkeJsBindFunction)(const char* name, wkeJsNativeFunction fn, void* param, unsigned int argCount);
typedef jsValue (*FN_jsArg)(jsExecState es, int argIdx);
typedef const WCHAR* (*FN_jsToStringW)(jsExecState es, jsValue v);
typedef jsValue (*FN_jsUndefined)();

// The functions the loader resolves, in the order it resolves them (view,
// loading, cookies, events, callbacks, utilities, then script values).
#define WKE_FUNCTIONS(X)                \
  X(wkeShutdown)                        \
  X(wkeCreateWebView)                   \
  X(wkeDestroyWebView)                  \
  X(wkeSetHandle)                       \
  X(wkeSetNavigationToNewWindowEnable)  \
  X(wkeResize)                          \
  X(wkeGetViewDC)                       \
  X(wkeGetCaret)                        \
  X(wkeSetFocus)                        \
  X(wkeKillFocus)                       \
  X(wkeGetCursorInfoType)               \
  X(wkeLoadURL)                         \
  X(wkeSetCookieJarFullPath)            \
  X(wkeSetLocalStorageFullPath)         \
  X(wkeFireMouseEvent)                  \
  X(wkeFireMouseWheelEvent)             \
  X(wkeFireKeyDownEvent)                \
  X(wkeFireKeyUpEvent)                  \
  X(wkeFireKeyPressEvent)               \
  X(wkeOnPaintUpdated)                  \
  X(wkeRunJSW)                          \
  X(wkeJsBindFunction)                  \
  X(jsArg)                              \
  X(jsToStringW)                        \
  X(jsUndefined)
