// What the driver asks of X itself, apart from the rest: Xlib's names clash
// with the window layer's.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "gtk_internal.h"

bool GtkWindowManagerMovesWindows(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_widget_get_screen(widget);
  if (GDK_IS_X11_SCREEN(screen))
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_MOVERESIZE"));
#endif
  (void)widget;
  return true;  // elsewhere the compositor does
}
