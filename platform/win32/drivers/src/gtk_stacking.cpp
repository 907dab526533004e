// Stacking of the driver's windows: owned windows stay above their owner (and
// GTK's own dialogs above those), and topmost windows keep above the rest.
#include <algorithm>

#include "gtk_driver.h"

void GtkDriver::SetTopmost(HWND hwnd, bool topmost) {
  if (Native* n = Here() ? Find(hwnd) : nullptr) gtk_window_set_keep_above(GTK_WINDOW(n->widget), topmost);
}

// The window has just come to the top. Its owned windows stay above it:
// a window manager keeps them there by their transient-for hint, and
// without one they are raised again here, each followed by the windows it
// owns, in the order they came up.
void GtkDriver::Raised(HWND hwnd) {
  ToTop(hwnd);
  RaiseOwned(hwnd, 0);
}

void GtkDriver::ToTop(HWND hwnd) {
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), hwnd), stacking_.end());
  stacking_.push_back(hwnd);
}

void GtkDriver::RaiseOwned(HWND owner, int depth) {
  Native* o = Find(owner);
  if (!o || depth > 32) return;  // a loop of owners set through the window longs
  const std::vector<HWND> order = stacking_;  // bottom to top
  for (HWND h : order) {
    Native* n = Find(h);
    if (!n || h == owner || !gtk_widget_get_visible(n->widget) || GetWindow(h, GW_OWNER) != owner) continue;
    if (GdkWindow* gw = gtk_widget_get_window(n->widget)) gdk_window_raise(gw);
    ToTop(h);
    RaiseOwned(h, depth + 1);
  }
  // GTK's own dialogs over the window (message boxes, the file chooser) last: they are modal.
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it; it = it->next) {
    GtkWindow* t = GTK_WINDOW(it->data);
    if (gtk_window_get_transient_for(t) != GTK_WINDOW(o->widget) || !gtk_widget_get_visible(GTK_WIDGET(t))) continue;
    if (IsNative(GTK_WIDGET(t))) continue;
    if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(t))) gdk_window_raise(gw);
  }
  g_list_free(all);
}

bool GtkDriver::IsNative(GtkWidget* widget) const {
  for (const auto& [h, n] : natives_)
    if (n->widget == widget) return true;
  return false;
}
