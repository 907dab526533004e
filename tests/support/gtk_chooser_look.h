// What a person sees of the GTK file chooser while it is open: the dialog,
// whether it takes keys, and where its widgets are on the screen. GTK calls:
// on the thread that runs GTK only.
#pragma once

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <fstream>
#include <string>
#include <vector>

namespace test_x11 {

// The file chooser shown now, if any.
inline GtkWidget* FindChooser() {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it && !found; it = it->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data)))
      found = GTK_WIDGET(it->data);
  g_list_free(all);
  return found;
}

// The centre of a widget on the screen, as xdotool takes it.
inline std::vector<std::string> ScreenCentre(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  int x = 0, y = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(widget, top, a.width / 2, a.height / 2, &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  return {std::to_string(ox + x), std::to_string(oy + y)};
}

// The dialog takes keys: it is the active window and the widget with the
// focus is on the screen.
inline bool TakesKeys(GtkWidget* dialog) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  return gtk_window_is_active(GTK_WINDOW(dialog)) && focus && gtk_widget_get_mapped(focus);
}

// The X window of a shown top-level widget; 0 before it has one.
inline unsigned long Xid(GtkWidget* widget) {
  GdkWindow* w = gtk_widget_get_window(widget);
  return w ? gdk_x11_window_get_xid(w) : 0;
}

// Lists `file` as recently used in the recent-files list of the data folder
// `dataHome`, so that a chooser given no folder opens on GTK's recent files.
inline void WriteRecentFile(const std::string& dataHome, const std::string& file) {
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  std::ofstream(dataHome + "/recently-used.xbel")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
         "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <bookmark href=\"" << uri << "\" added=\"2026-01-01T00:00:00Z\" modified=\"2026-01-01T00:00:00Z\"\n"
         "            visited=\"2026-01-01T00:00:00Z\">\n"
         "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"image/png\"/>\n"
         "      <bookmark:applications><bookmark:application name=\"lumivex\" exec=\"lumivex\"\n"
         "        modified=\"2026-01-01T00:00:00Z\" count=\"1\"/></bookmark:applications>\n"
         "    </metadata></info>\n"
         "  </bookmark>\n"
         "</xbel>\n";
  g_free(uri);
}

}  // namespace test_x11
