// The engine's state behind a view handle, shared by the engine's files.
// Everything here runs on the thread that runs GTK's main loop.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <set>
#include <string>

#include "wke/wke.h"

namespace wkegtk {

// What our script in the page saw of one trusted mouse event (see Input.cpp).
struct MouseReport {
  unsigned after;  // mouse events delivered when it arrived
  bool press;      // a press, else a move
  int x, y;
  int kind;        // the cursor kind at its target
};

struct View {
  GtkWidget* offscreen = nullptr;  // GtkOffscreenWindow holding the page at view size
  WebKitWebView* web = nullptr;    // made at the first load, once the storage folder is known
  WebKitUserContentManager* content = nullptr;
  int width = 1;
  int height = 1;
  // The rendering handed out by wkeGetViewDC: our own image with per-pixel alpha.
  cairo_surface_t* image = nullptr;
  cairo_t* cairo = nullptr;
  HDC dc = nullptr;
  wkePaintUpdatedCallback onPaint = nullptr;
  void* onPaintParam = nullptr;
  bool newWindows = true;
  std::string cookieFile;
  std::string storagePath;
  int cursorKind = 0;
  wkeRect caret{};
  // The top document's vertical scroll position and its largest value.
  int scrollY = 0;
  int maxScrollY = 0;
  // The origin (scheme://host[:port]) of the address given to wkeLoadURL;
  // empty until an http or https address is given. Only its pages may call
  // bound functions.
  std::string origin;
  // Presses delivered to the view, and how many of them a bound call used
  // (see Script.cpp). Kept here, not in any page: navigations, restored
  // pages and frames share them.
  unsigned presses = 0;
  unsigned pressesSpent = 0;
  // The page under the last press took it: its release goes to the page too.
  bool pressTaken = false;
  // Mouse events delivered to the page widget so far, and the page's newest reports of them.
  unsigned mouseSent = 0;
  std::deque<MouseReport> mouseReports;
  // The last mouse event delivered (point and flags), and whether the page took the last move or press.
  int lastMouseX = -1, lastMouseY = -1;
  unsigned lastMouseFlags = 0;
  bool lastMouseTaken = false;
  // A report did not come in time: no event waits for one until the page reports again.
  bool mouseReportsLate = false;
  // A document has been committed to the page widget: mouse events reach a page.
  bool committed = false;
  bool loadCompleted = false;
  // The page failed to load (or was refused): the view shows nothing.
  bool loadFailed = false;
};

View* FromHandle(wkeWebView handle);
// Every live view.
const std::set<View*>& Views();
// Makes the page widget of `view` when it has none yet.
void EnsureWebView(View* view);
// The script side of a new view: its message handlers and user scripts.
void AttachScripts(View* view);
// The user scripts again, for the view's origin and the bound names.
void InstallScripts(View* view);
void DetachScripts(View* view);
// The input side of a new page widget (cursor and caret tracking).
void AttachInput(View* view);
// Our script for every frame that reports trusted mouse events, and the handler of its reports.
const char* MouseReportScript();
void OnMouseReport(View* view, bool press, int x, int y, int kind);
// Whether the view shows a page that takes input (a load that failed shows none).
bool ShowsPage(const View* view);
void ForgetBindings();

std::string Utf8(const WCHAR* wide);

}  // namespace wkegtk

#define WKE_EXPORT extern "C" __attribute__((visibility("default")))
