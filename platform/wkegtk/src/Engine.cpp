// Views: an off-screen GTK window per view with the page widget inside,
// rendered without hardware acceleration; each repaint is copied into an
// image of our own that the view's device context draws from.
#include <algorithm>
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

void MakeImage(View* view) {
  FreeImage(view);
  view->image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, view->width, view->height);
  view->cairo = cairo_create(view->image);
  view->dc = Win32CreateCairoDc(view->cairo);
}

// The off-screen window has drawn `area`: copy it and tell the view's owner.
gboolean OnDamage(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  auto* view = static_cast<View*>(data);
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
  if (view->onPaint) view->onPaint(reinterpret_cast<wkeWebView>(view), view->onPaintParam, view->dc, area.x, area.y,
                                   area.width, area.height);
  return FALSE;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  auto* view = static_cast<View*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || view->newWindows) return FALSE;
  webkit_policy_decision_ignore(decision);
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
  g_signal_connect(view->web, "decide-policy", G_CALLBACK(OnDecidePolicy), view);
  g_signal_connect(view->web, "create", G_CALLBACK(OnCreate), view);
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

WKE_EXPORT void wkeLoadURL(wkeWebView handle, const utf8* url) {
  View* view = FromHandle(handle);
  if (!view || !url) return;
  EnsureWebView(view);
  webkit_web_view_load_uri(view->web, url);
}

WKE_EXPORT void wkeShutdown() {
  for (View* view : g_views) FreeView(view);
  g_views.clear();
  ForgetBindings();
  for (auto& [folder, context] : g_contexts) g_object_unref(context);
  g_contexts.clear();
}
