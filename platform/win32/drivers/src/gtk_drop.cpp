// Files dragged over a GTK window: GTK's drag-destination signals become the
// window layer's drop calls (enter, over, leave, drop), as OLE targets see them.
#include "gtk_internal.h"

#include "win32/drivers.h"
#include "win32/files.h"

namespace {

// The drop target's answer as the action the source shows: the link
// effect when the source offers links, else a copy. Never a move: the
// source would delete what was dropped.
GdkDragAction ActionFor(DWORD effect, GdkDragContext* ctx) {
  if (effect == DROPEFFECT_NONE) return (GdkDragAction)0;
  if ((effect & DROPEFFECT_LINK) && (gdk_drag_context_get_actions(ctx) & GDK_ACTION_LINK)) return GDK_ACTION_LINK;
  return GDK_ACTION_COPY;
}

void FinishDrop(GdkDragContext* ctx, guint time, GtkFileDrop* d) {
  DWORD effect = Win32DriverDrop(d->hwnd, d->paths, d->point, 0);
  gtk_drag_finish(ctx, effect != DROPEFFECT_NONE, FALSE, time);
  d->dropping = false;
  d->haveData = false;
  d->paths.clear();
}

// Drag and drop: the paths are fetched on the first motion so that the
// window's drop target sees them on enter, as OLE targets do.
gboolean OnDragMotion(GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint time, GtkFileDrop* d) {
  if (d->leaveIdle) {
    g_source_remove(d->leaveIdle);
    d->leaveIdle = 0;
  }
  if (!d->haveData) {
    GdkAtom target = gtk_drag_dest_find_target(w, ctx, nullptr);
    if (target == GDK_NONE) {
      gdk_drag_status(ctx, (GdkDragAction)0, time);
      return TRUE;
    }
    d->point = POINT{x, y};
    gtk_drag_get_data(w, ctx, target, time);
    return TRUE;
  }
  gdk_drag_status(ctx, ActionFor(Win32DriverDragOver(d->hwnd, POINT{x, y}, 0), ctx), time);
  return TRUE;
}

void OnDragLeave(GtkWidget*, GdkDragContext*, guint, GtkFileDrop* d) {
  // GTK also leaves just before a drop: decide once the loop is idle.
  if (!d->leaveIdle)
    d->leaveIdle = g_idle_add(
        [](gpointer p) -> gboolean {
          auto* dd = static_cast<GtkFileDrop*>(p);
          dd->leaveIdle = 0;
          if (dd->dropping) return G_SOURCE_REMOVE;
          if (dd->haveData) Win32DriverDragLeave(dd->hwnd);
          dd->haveData = false;
          dd->paths.clear();
          return G_SOURCE_REMOVE;
        },
        d);
}

gboolean OnDragDrop(GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint time, GtkFileDrop* d) {
  d->dropping = true;
  d->point = POINT{x, y};
  if (d->haveData) {
    FinishDrop(ctx, time, d);
    return TRUE;
  }
  GdkAtom target = gtk_drag_dest_find_target(w, ctx, nullptr);
  if (target == GDK_NONE) {
    d->dropping = false;
    gtk_drag_finish(ctx, FALSE, FALSE, time);
    return TRUE;
  }
  gtk_drag_get_data(w, ctx, target, time);
  return TRUE;
}

void OnDragData(GtkWidget*, GdkDragContext* ctx, gint x, gint y, GtkSelectionData* data, guint,
                       guint time, GtkFileDrop* d) {
  d->paths.clear();
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** u = uris; *u; ++u) {
      if (gchar* file = g_filename_from_uri(*u, nullptr, nullptr)) {
        d->paths.push_back(NativePathToWide(file));  // the URI's percent-decoded bytes
        g_free(file);
      }
    }
    g_strfreev(uris);
  }
  d->haveData = true;
  if (d->dropping) {
    FinishDrop(ctx, time, d);
    return;
  }
  gdk_drag_status(ctx, ActionFor(Win32DriverDragEnter(d->hwnd, d->paths, d->point, 0), ctx), time);
}

}  // namespace

void ConnectFileDrop(GtkWidget* w, GtkFileDrop* d) {
  static const GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_dest_set(w, (GtkDestDefaults)0, &uriList, 1, (GdkDragAction)(GDK_ACTION_COPY | GDK_ACTION_LINK));
  g_signal_connect(w, "drag-motion", G_CALLBACK(OnDragMotion), d);
  g_signal_connect(w, "drag-leave", G_CALLBACK(OnDragLeave), d);
  g_signal_connect(w, "drag-drop", G_CALLBACK(OnDragDrop), d);
  g_signal_connect(w, "drag-data-received", G_CALLBACK(OnDragData), d);
}

void DisconnectFileDrop(GtkWidget* w, GtkFileDrop* d) {
  if (d->leaveIdle) g_source_remove(d->leaveIdle);
  d->leaveIdle = 0;
  g_signal_handlers_disconnect_by_data(w, d);
}
