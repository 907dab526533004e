// Notification icons as GTK status icons. A left click (GTK's "activate") is
// reported as WM_LBUTTONDOWN, a right click ("popup-menu") as WM_RBUTTONDOWN.
// When the tray manager goes and comes back, the icons' embedded state turns
// on again: the layer forgets every icon and tells their windows, which add
// them anew, as programs do when the taskbar is created again.
#include <algorithm>
#include <vector>

#include "gtk_internal.h"
#include "win32/drivers_testing.h"
#include "win32/messages.h"
#include "win32/tray.h"

// GtkStatusIcon is deprecated in GTK 3 but still the way to the XEmbed tray.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

struct StatusIcon {
  HWND hwnd;
  UINT id;
  GtkStatusIcon* icon;
  bool embedded = false;
  bool lost = false;  // was embedded, then the tray went away
};

std::vector<StatusIcon*>& Icons() {
  static std::vector<StatusIcon*> icons;
  return icons;
}

StatusIcon* Find(HWND hwnd, UINT id) {
  for (StatusIcon* s : Icons())
    if (s->hwnd == hwnd && s->id == id) return s;
  return nullptr;
}

void Apply(StatusIcon* s, const Win32NotifyIcon& icon) {
  if (icon.hasImage) {
    if (GdkPixbuf* pb = PixbufOf(icon.image)) {
      gtk_status_icon_set_from_pixbuf(s->icon, pb);
      g_object_unref(pb);
    }
  }
  gtk_status_icon_set_tooltip_text(s->icon, WideToUtf8(icon.tip).c_str());
}

void Remove(StatusIcon* s) {
  auto& icons = Icons();
  icons.erase(std::remove(icons.begin(), icons.end(), s), icons.end());
  g_signal_handlers_disconnect_by_data(s->icon, s);
  gtk_status_icon_set_visible(s->icon, FALSE);
  g_object_unref(s->icon);
  delete s;
}

gboolean TrayCameBack(gpointer) {
  std::vector<StatusIcon*> all = Icons();
  for (StatusIcon* s : all) Remove(s);
  Win32DriverTrayCreated();
  return G_SOURCE_REMOVE;
}

void OnActivate(GtkStatusIcon*, StatusIcon* s) { Win32DriverNotifyIconClick(s->hwnd, s->id, WM_LBUTTONDOWN); }

void OnPopupMenu(GtkStatusIcon*, guint, guint, StatusIcon* s) {
  Win32DriverNotifyIconClick(s->hwnd, s->id, WM_RBUTTONDOWN);
}

void OnEmbedded(GObject*, GParamSpec*, StatusIcon* s) {
  const bool now = gtk_status_icon_is_embedded(s->icon);
  if (s->embedded && !now) s->lost = true;
  if (now && s->lost) {
    s->lost = false;
    // Not from inside the icon's own signal: the icons are destroyed there.
    g_idle_add(TrayCameBack, nullptr);
  }
  s->embedded = now;
}

}  // namespace

bool GtkTrayNotifyIcon(DWORD message, const Win32NotifyIcon& icon) {
  StatusIcon* s = Find(icon.hwnd, icon.id);
  if (message == NIM_ADD) {
    if (s) return false;
    s = new StatusIcon{icon.hwnd, icon.id, gtk_status_icon_new()};
    Apply(s, icon);
    g_signal_connect(s->icon, "activate", G_CALLBACK(OnActivate), s);
    g_signal_connect(s->icon, "popup-menu", G_CALLBACK(OnPopupMenu), s);
    g_signal_connect(s->icon, "notify::embedded", G_CALLBACK(OnEmbedded), s);
    gtk_status_icon_set_visible(s->icon, TRUE);
    Icons().push_back(s);
    return true;
  }
  if (!s) return false;
  if (message == NIM_MODIFY) Apply(s, icon);
  else if (message == NIM_DELETE) Remove(s);
  return true;
}

int GtkStatusIconCount() {
  int visible = 0;
  for (StatusIcon* s : Icons()) visible += gtk_status_icon_get_visible(s->icon) ? 1 : 0;
  return visible;
}
