// The engine's state behind a view handle, shared by the engine's files.
// Everything here runs on the thread that runs GTK's main loop.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <set>
#include <string>

#include "wke/wke.h"

namespace wkegtk {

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
};

View* FromHandle(wkeWebView handle);
// Every live view.
const std::set<View*>& Views();
// Makes the page widget of `view` when it has none yet.
void EnsureWebView(View* view);
// The script side of a new view: its message handlers and user scripts.
void AttachScripts(View* view);
void DetachScripts(View* view);
// The input side of a new page widget (cursor and caret tracking).
void AttachInput(View* view);
void ForgetBindings();

std::string Utf8(const WCHAR* wide);

}  // namespace wkegtk

#define WKE_EXPORT extern "C" __attribute__((visibility("default")))
