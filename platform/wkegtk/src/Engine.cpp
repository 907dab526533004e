// Views: an off-screen GTK window per view with the page widget inside,
// rendered without hardware acceleration; each repaint is copied into an
// image of our own that the view's device context draws from. The page is
// untrusted web content: WebKit's own interface (menus, downloads, file
// choosers) stays off, only http and https pages load, and a page that fails
// to load leaves the view empty rather than showing WebKit's error page.
#include <algorithm>
#include <cstring>
#include <map>

#include "WkeView.h"
#include "win32/gdi.h"

namespace wkegtk {
namespace {

// True once GTK runs on a display; without one no view is made.
bool g_ready = false;
std::set<View*> g_views;
// One web context per storage folder; views without one share an ephemeral context.
std::map<std::string, WebKitWebContext*> g_contexts;

// Nothing the page offers is saved.
void OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

WebKitWebContext* ContextFor(const std::string& folder) {
  auto found = g_contexts.find(folder);
  if (found != g_contexts.end()) return found->second;
  WebKitWebContext* context;
  if (folder.empty()) {
    context = webkit_web_context_new_ephemeral();
  } else {
    const std::string cache = folder + "/cache";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", folder.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
  }
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownload), nullptr);
  g_contexts.emplace(folder, context);
  return context;
}

void SetCookieFile(View* view) {
  if (!view->web || view->cookieFile.empty()) return;
  WebKitWebContext* context = webkit_web_view_get_context(view->web);
  if (webkit_web_context_is_ephemeral(context)) return;
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                               view->cookieFile.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

void FreeImage(View* view) {
  if (view->dc) DeleteDC(view->dc);
  if (view->cairo) cairo_destroy(view->cairo);
  if (view->image) cairo_surface_destroy(view->image);
}

// The whole image an empty page: opaque white, as WebKit draws one (the
// view's owner copies the image as it is, so a clear one would be black).
void PaintEmptyPage(View* view) {
  cairo_save(view->cairo);
  cairo_set_operator(view->cairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(view->cairo, 1, 1, 1);
  cairo_paint(view->cairo);
  cairo_restore(view->cairo);
  cairo_surface_flush(view->image);
}

// A new image shows an empty page until the page draws over it.
void MakeImage(View* view) {
  FreeImage(view);
  view->image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, view->width, view->height);
  view->cairo = cairo_create(view->image);
  PaintEmptyPage(view);
  view->dc = Win32CreateCairoDc(view->cairo);
}

void TellPainted(View* view, int x, int y, int w, int h) {
  if (view->onPaint) view->onPaint(reinterpret_cast<wkeWebView>(view), view->onPaintParam, view->dc, x, y, w, h);
}

// For a load that failed (loadFailed set, which keeps the page's drawing
// out): the image becomes an empty page, and whatever page the widget held is
// replaced by an empty one, so nothing of it is seen, clicked or run.
void Blank(View* view) {
  view->pressTaken = false;
  PaintEmptyPage(view);
  if (view->web) webkit_web_view_load_html(view->web, "", "about:blank");
  TellPainted(view, 0, 0, view->width, view->height);
}

// "scheme://host[:port]" as a page's location.origin spells it, for http and
// https addresses; empty for anything else.
std::string WebOrigin(const char* url) {
  GUri* uri = g_uri_parse(url, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string origin;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool http = g_ascii_strcasecmp(scheme, "http") == 0, https = g_ascii_strcasecmp(scheme, "https") == 0;
  if ((http || https) && host && *host) {
    gchar* lowerHost = g_ascii_strdown(host, -1);
    const bool ipv6 = std::strchr(lowerHost, ':') != nullptr;  // kept in brackets
    origin = std::string(http ? "http" : "https") + "://" + (ipv6 ? "[" : "") + lowerHost + (ipv6 ? "]" : "");
    g_free(lowerHost);
    const int port = g_uri_get_port(uri);
    if (port > 0 && port != (http ? 80 : 443)) origin += ":" + std::to_string(port);
  }
  g_uri_unref(uri);
  return origin;
}

// Frames may show web pages and the documents a page makes itself; never
// local files or other programs' schemes.
bool MayNavigateTo(const char* uri) {
  gchar* scheme = uri ? g_uri_parse_scheme(uri) : nullptr;
  bool ok = false;
  for (const char* allowed : {"http", "https", "about", "data", "blob"})
    ok = ok || (scheme && g_ascii_strcasecmp(scheme, allowed) == 0);
  g_free(scheme);
  return ok;
}

// The off-screen window has drawn `area`: copy it and tell the view's owner.
gboolean OnDamage(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (view->loadFailed) return FALSE;
  cairo_surface_t* rendered = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(widget));
  if (!rendered) return FALSE;
  GdkRectangle area = event->area;
  GdkRectangle whole{0, 0, view->width, view->height};
  if (!gdk_rectangle_intersect(&area, &whole, &area)) return FALSE;
  cairo_save(view->cairo);
  cairo_rectangle(view->cairo, area.x, area.y, area.width, area.height);
  cairo_clip(view->cairo);
  cairo_set_operator(view->cairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(view->cairo, rendered, 0, 0);
  cairo_paint(view->cairo);
  cairo_restore(view->cairo);
  cairo_surface_flush(view->image);
  TellPainted(view, area.x, area.y, area.width, area.height);
  return FALSE;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  auto* view = static_cast<View*>(data);
  bool refuse = false;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    refuse = !view->newWindows;
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    refuse = !MayNavigateTo(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the view cannot show would become a download.
    refuse = !webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  if (!refuse) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// No menu, no file chooser: the page gets nothing of WebKit's own interface.
gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
  webkit_file_chooser_request_cancel(request);
  return TRUE;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) view->committed = true;
  if (event == WEBKIT_LOAD_FINISHED) view->loadCompleted = true;
}

// WebKit's error page would show in the banner: the view shows nothing instead.
// Loads stopped on purpose (a newer load, a refused navigation) are no failure.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;
  view->loadFailed = true;
  Blank(view);
  return TRUE;
}

// The page asked for a new window: there is none to give.
GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void FreeView(View* view) {
  DetachScripts(view);
  if (view->offscreen) gtk_widget_destroy(view->offscreen);
  if (view->content) g_object_unref(view->content);
  FreeImage(view);
  delete view;
}

}  // namespace

const std::set<View*>& Views() { return g_views; }

bool ShowsPage(const View* view) { return view && view->web && !view->loadFailed; }

View* FromHandle(wkeWebView handle) {
  auto* view = reinterpret_cast<View*>(handle);
  return view && g_views.count(view) ? view : nullptr;
}

std::string Utf8(const WCHAR* wide) {
  static_assert(sizeof(WCHAR) == sizeof(gunichar), "wide text is UTF-32");
  if (!wide) return {};
  gchar* text = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(wide), -1, nullptr, nullptr, nullptr);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

void EnsureWebView(View* view) {
  if (view->web) return;
  const std::string& where = view->storagePath.empty() ? view->cookieFile : view->storagePath;
  gchar* folder = where.empty() ? nullptr : g_path_get_dirname(where.c_str());
  WebKitWebContext* context = ContextFor(folder ? folder : "");
  g_free(folder);
  view->web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                           view->content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view->web);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // A page kept alive across navigations would keep its state; each visit starts anew.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  g_signal_connect(view->web, "decide-policy", G_CALLBACK(OnDecidePolicy), view);
  g_signal_connect(view->web, "create", G_CALLBACK(OnCreate), view);
  g_signal_connect(view->web, "context-menu", G_CALLBACK(OnContextMenu), view);
  g_signal_connect(view->web, "run-file-chooser", G_CALLBACK(OnFileChooser), view);
  g_signal_connect(view->web, "load-changed", G_CALLBACK(OnLoadChanged), view);
  g_signal_connect(view->web, "load-failed", G_CALLBACK(OnLoadFailed), view);
  gtk_container_add(GTK_CONTAINER(view->offscreen), GTK_WIDGET(view->web));
  gtk_widget_show(GTK_WIDGET(view->web));
  AttachInput(view);
  SetCookieFile(view);
}

}  // namespace wkegtk

using namespace wkegtk;

WKE_EXPORT void wkeInitializeEx(const wkeSettings*) {
  // The program's window driver normally has GTK running already.
  g_ready = gtk_init_check(nullptr, nullptr);
}

WKE_EXPORT wkeWebView wkeCreateWebView() {
  if (!g_ready) return nullptr;
  auto* view = new View;
  view->offscreen = gtk_offscreen_window_new();
  gtk_widget_set_size_request(view->offscreen, view->width, view->height);
  g_signal_connect(view->offscreen, "damage-event", G_CALLBACK(OnDamage), view);
  view->content = webkit_user_content_manager_new();
  MakeImage(view);
  g_views.insert(view);
  AttachScripts(view);
  gtk_widget_show(view->offscreen);
  return reinterpret_cast<wkeWebView>(view);
}

WKE_EXPORT void wkeDestroyWebView(wkeWebView handle) {
  View* view = FromHandle(handle);
  if (!view) return;
  g_views.erase(view);
  FreeView(view);
}

// Views render off-screen and never need the program's window.
WKE_EXPORT void wkeSetHandle(wkeWebView, HWND) {}

WKE_EXPORT void wkeSetNavigationToNewWindowEnable(wkeWebView handle, bool enable) {
  if (View* view = FromHandle(handle)) view->newWindows = enable;
}

WKE_EXPORT void wkeResize(wkeWebView handle, int w, int h) {
  View* view = FromHandle(handle);
  if (!view) return;
  view->width = std::max(w, 1);
  view->height = std::max(h, 1);
  MakeImage(view);
  // An off-screen window takes the size it asks for, not a resize request.
  gtk_widget_set_size_request(view->offscreen, view->width, view->height);
}

WKE_EXPORT HDC wkeGetViewDC(wkeWebView handle) {
  View* view = FromHandle(handle);
  return view ? view->dc : nullptr;
}

WKE_EXPORT void wkeOnPaintUpdated(wkeWebView handle, wkePaintUpdatedCallback callback, void* param) {
  View* view = FromHandle(handle);
  if (!view) return;
  view->onPaint = callback;
  view->onPaintParam = param;
}

WKE_EXPORT void wkeSetCookieJarFullPath(wkeWebView handle, const WCHAR* path) {
  View* view = FromHandle(handle);
  if (!view) return;
  view->cookieFile = Utf8(path);
  SetCookieFile(view);
}

// Local storage keeps to the folder of the given file; a page widget that
// exists already keeps the folder it was made with.
WKE_EXPORT void wkeSetLocalStorageFullPath(wkeWebView handle, const WCHAR* path) {
  if (View* view = FromHandle(handle)) view->storagePath = Utf8(path);
}

// Only http and https addresses load; anything else leaves the view empty.
WKE_EXPORT void wkeLoadURL(wkeWebView handle, const utf8* url) {
  View* view = FromHandle(handle);
  if (!view || !url) return;
  EnsureWebView(view);
  view->origin = WebOrigin(url);
  view->loadCompleted = view->loadFailed = false;
  InstallScripts(view);
  if (view->origin.empty()) {
    view->loadCompleted = view->loadFailed = true;
    Blank(view);
    return;
  }
  webkit_web_view_load_uri(view->web, url);
}

WKE_EXPORT bool wkeIsLoadingCompleted(wkeWebView handle) {
  View* view = FromHandle(handle);
  return view && view->loadCompleted;
}

WKE_EXPORT bool wkeIsLoadingFailed(wkeWebView handle) {
  View* view = FromHandle(handle);
  return view && view->loadFailed;
}

WKE_EXPORT void wkeShutdown() {
  for (View* view : g_views) FreeView(view);
  g_views.clear();
  ForgetBindings();
  for (auto& [folder, context] : g_contexts) g_object_unref(context);
  g_contexts.clear();
}
