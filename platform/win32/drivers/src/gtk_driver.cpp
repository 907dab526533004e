// The GTK 3 driver: one undecorated GtkWindow per top-level window, painted
// from the window's surface. Here: creating, showing and placing the windows,
// painting and shapes, the pointer, monitors, and starting the driver.
#include <glib-unix.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

#include "gtk_driver.h"
#include "win32/drivers.h"

// A GDK pixbuf (straight RGBA) from premultiplied ARGB32 pixels.
GdkPixbuf* PixbufOf(const Win32IconImage& image) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height);
  if (!pb) return nullptr;
  guchar* rows = gdk_pixbuf_get_pixels(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < image.height; ++y) {
    guchar* out = rows + (size_t)y * stride;
    for (int x = 0; x < image.width; ++x, out += 4) {
      const uint32_t p = image.pixels[(size_t)y * image.width + x];
      const unsigned a = p >> 24;
      // Converts premultiplied color back to straight color, rounding to nearest. Example: alpha
      // 128 with a stored red of 64 gives (64*255 + 64) / 128 = 128. A channel larger than its
      // alpha is clamped to 255, and alpha 0 gives black.
      auto straight = [a](unsigned c) { return (guchar)(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
      out[0] = straight((p >> 16) & 0xFF);
      out[1] = straight((p >> 8) & 0xFF);
      out[2] = straight(p & 0xFF);
      out[3] = (guchar)a;
    }
  }
  return pb;
}

// Written once, by Win32StartGtkDriver on the thread that becomes the GTK thread. It is never
// reset, so a non-null load stays valid for the rest of the process.
std::atomic<GtkDriver*> g_gtk{nullptr};

// Returns nullptr for any handle without a native window, including a null handle. CreateWindow
// and PaintBackdrop depend on this when a window has no owner.
Native* GtkDriver::Find(HWND hwnd) {
  auto it = natives_.find(hwnd);
  return it == natives_.end() ? nullptr : it->second;
}

void GtkDriver::CreateWindow(const Win32WindowInfo& info) {
  // The base class runs first, on every thread, so its state for the window exists even when the
  // native window is not made here. Only the GTK thread builds GTK widgets.
  SurfaceDriver::CreateWindow(info);
  if (!Here()) return;
  // Owned by natives_ and freed only in DestroyWindow. Each signal below takes it as user data, so
  // it must outlive every connection.
  auto* n = new Native;
  n->hwnd = info.hwnd;
  n->exStyle = info.exStyle;
  n->configured = info.rect;
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  n->widget = w;
  GtkWindow* win = GTK_WINDOW(w);
  gtk_window_set_decorated(win, FALSE);
  gtk_widget_set_app_paintable(w, TRUE);
  gtk_widget_set_can_focus(w, TRUE);
  GdkScreen* screen = gtk_widget_get_screen(w);
  // The visual is fixed at creation. A window that gains WS_EX_LAYERED later through SetStyle
  // keeps rgba false and is blended by the driver, as Emulated decides.
  if ((info.exStyle & WS_EX_LAYERED) && gdk_screen_is_composited(screen))
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) {
      gtk_widget_set_visual(w, rgba);
      n->rgba = true;
    }
  gtk_window_set_title(win, WideToUtf8(info.title).c_str());
  gtk_window_move(win, info.rect.left, info.rect.top);
  // GTK needs a size of at least 1x1, so an empty rect still gives a 1x1 window.
  gtk_window_set_default_size(win, std::max<LONG>(1, info.rect.right - info.rect.left),
                              std::max<LONG>(1, info.rect.bottom - info.rect.top));
  if (Native* owner = Find(info.owner)) gtk_window_set_transient_for(win, GTK_WINDOW(owner->widget));
  // A tool window of its own (the floating ball) is a utility window; owned ones are popups.
  if ((info.exStyle & WS_EX_TOOLWINDOW) && !info.owner) gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_UTILITY);
  ApplyStyle(n, info.exStyle);
  gtk_widget_add_events(w, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                               GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                               GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK |
                               GDK_STRUCTURE_MASK);
  g_signal_connect(w, "draw", G_CALLBACK(OnDraw), n);
  g_signal_connect(w, "motion-notify-event", G_CALLBACK(OnMotion), n);
  g_signal_connect(w, "button-press-event", G_CALLBACK(OnButton), n);
  g_signal_connect(w, "button-release-event", G_CALLBACK(OnButton), n);
  g_signal_connect(w, "scroll-event", G_CALLBACK(OnScroll), n);
  g_signal_connect(w, "key-press-event", G_CALLBACK(OnKey), n);
  g_signal_connect(w, "key-release-event", G_CALLBACK(OnKey), n);
  g_signal_connect(w, "leave-notify-event", G_CALLBACK(OnLeave), n);
  g_signal_connect(w, "focus-in-event", G_CALLBACK(OnFocus), n);
  g_signal_connect(w, "focus-out-event", G_CALLBACK(OnFocus), n);
  g_signal_connect(w, "configure-event", G_CALLBACK(OnConfigure), n);
  g_signal_connect(w, "delete-event", G_CALLBACK(OnDelete), n);
  g_signal_connect(w, "window-state-event", G_CALLBACK(OnWindowState), n);
  g_signal_connect(w, "realize", G_CALLBACK(OnRealize), n);
  g_signal_connect(w, "grab-broken-event", G_CALLBACK(OnGrabBroken), n);
  n->drop.hwnd = info.hwnd;
  ConnectFileDrop(w, &n->drop);
  n->im = gtk_im_multicontext_new();
  g_signal_connect(n->im, "commit", G_CALLBACK(OnCommit), n);
  natives_[info.hwnd] = n;
  // Appended last, so a new window counts as the topmost of stacking_.
  stacking_.push_back(info.hwnd);
}

void GtkDriver::DestroyWindow(HWND hwnd) {
  SurfaceDriver::DestroyWindow(hwnd);
  if (!Here()) return;
  Native* n = Find(hwnd);
  if (!n) return;
  if (frameDrag_.hwnd == hwnd) EndFrameDrag();
  // Removed from the maps first, so Find returns nullptr for this handle from here on.
  natives_.erase(hwnd);
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), hwnd), stacking_.end());
  DisconnectFileDrop(n->widget, &n->drop);
  g_signal_handlers_disconnect_by_data(n->im, n);
  gtk_im_context_set_client_window(n->im, nullptr);
  g_object_unref(n->im);
  // Disconnecting every handler that carries n before destroying the widget means no callback
  // fired during destruction reaches n after the delete below.
  g_signal_handlers_disconnect_by_data(n->widget, n);
  gtk_widget_destroy(n->widget);
  for (GdkPixbuf* pb : n->icons)
    if (pb) g_object_unref(pb);
  if (n->inputShape) cairo_region_destroy(n->inputShape);
  delete n;
}

void GtkDriver::ShowWindow(HWND hwnd, bool show, bool activate) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  if (!n) return;
  if (show) {
    gtk_window_set_focus_on_map(GTK_WINDOW(n->widget), activate);
    // Moved again before showing, so the window maps at the geometry the program last set. Focus
    // on map follows activate, so an inactive show does not take the focus.
    gtk_window_move(GTK_WINDOW(n->widget), n->configured.left, n->configured.top);
    gtk_widget_show(n->widget);
    if (activate) gtk_window_present(GTK_WINDOW(n->widget));
    Raised(hwnd);
  } else {
    // A frame drag holds a grab on this window, so it is ended before the window is hidden.
    if (frameDrag_.hwnd == hwnd) EndFrameDrag();
    gtk_widget_hide(n->widget);
  }
}

void GtkDriver::SetWindowPos(HWND hwnd, const RECT& rect) {
  SurfaceDriver::SetWindowPos(hwnd, rect);
  Native* n = Here() ? Find(hwnd) : nullptr;
  if (!n) return;
  const RECT& c = n->configured;
  // An unchanged rect returns early, without a move, resize, redraw or reshape.
  if (c.left == rect.left && c.top == rect.top && c.right == rect.right && c.bottom == rect.bottom) return;
  // The old size must be read before configured is overwritten on the next line.
  const bool resized = SizeChanged(c, rect);
  n->configured = rect;
  GtkWindow* win = GTK_WINDOW(n->widget);
  gtk_window_move(win, rect.left, rect.top);
  gtk_window_resize(win, std::max<LONG>(1, rect.right - rect.left), std::max<LONG>(1, rect.bottom - rect.top));
  gtk_widget_queue_draw(n->widget);
  // The surface size changes with the window, so the whole input shape is rebuilt rather than only
  // the painted clip.
  if (resized && (n->exStyle & WS_EX_LAYERED)) ReshapeAll(n);
  // Translucent windows owned by this one show its pixels as their backdrop at an offset that has
  // just changed.
  RedrawBlendedOver(hwnd);
}

void GtkDriver::SetWindowState(HWND hwnd, int state) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  if (!n) return;
  GtkWindow* win = GTK_WINDOW(n->widget);
  if (state == SW_MINIMIZE) {
    gtk_window_iconify(win);
  } else if (state == SW_MAXIMIZE) {
    // Deiconifying first lets a minimized window come back maximized. Every state other than
    // minimize or maximize restores the normal state.
    gtk_window_deiconify(win);
    gtk_window_maximize(win);
  } else {
    gtk_window_deiconify(win);
    gtk_window_unmaximize(win);
  }
}

// The window manager keeps the window within these (WM_NORMAL_HINTS on X).
void GtkDriver::SetSizeLimits(HWND hwnd, SIZE minSize, SIZE maxSize) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  if (!n) return;
  // X sizes are 16-bit: the largest stands for no limit on one side.
  constexpr LONG kUnlimited = G_MAXSHORT;
  GdkGeometry geometry{};
  int mask = 0;
  // Example: minSize {200, 0} sets min_width 200 and min_height 0. maxSize {800, 0} sets max_width
  // 800 and max_height 32767, which is no limit on that side.
  if (minSize.cx > 0 || minSize.cy > 0) {
    geometry.min_width = std::min(minSize.cx, kUnlimited);
    geometry.min_height = std::min(minSize.cy, kUnlimited);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (maxSize.cx > 0 || maxSize.cy > 0) {
    geometry.max_width = maxSize.cx > 0 ? std::min(maxSize.cx, kUnlimited) : kUnlimited;
    geometry.max_height = maxSize.cy > 0 ? std::min(maxSize.cy, kUnlimited) : kUnlimited;
    mask |= GDK_HINT_MAX_SIZE;
  }
  // Kept in the Native so that resizes the driver performs itself (frame drags) honor the same
  // limits. A mask of 0 passes a null geometry and clears the hints.
  n->limits = geometry;
  n->limitHints = static_cast<GdkWindowHints>(mask);
  gtk_window_set_geometry_hints(GTK_WINDOW(n->widget), nullptr, mask ? &geometry : nullptr, n->limitHints);
}

void GtkDriver::SetWindowText(HWND hwnd, const std::wstring& text) {
  if (Native* n = Here() ? Find(hwnd) : nullptr) gtk_window_set_title(GTK_WINDOW(n->widget), WideToUtf8(text).c_str());
}

// Only the extended style matters to the GTK window; the plain style is ignored.
void GtkDriver::SetStyle(HWND hwnd, DWORD, DWORD exStyle) {
  if (Native* n = Here() ? Find(hwnd) : nullptr) ApplyStyle(n, exStyle);
}

void GtkDriver::Activate(HWND hwnd) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  // Activating a hidden window does nothing; ShowWindow with activate is what brings it up
  // focused.
  if (!n || !gtk_widget_get_visible(n->widget)) return;
  gtk_window_present(GTK_WINDOW(n->widget));
  Raised(hwnd);
}

void GtkDriver::SetCapture(HWND hwnd, bool capture) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  if (!n) return;
  GdkWindow* gw = gtk_widget_get_window(n->widget);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(n->widget));
  if (!gw || !seat) return;
  // owner_events TRUE keeps delivering pointer events to whichever of the program's windows they
  // fall in. An unrealized window has no GdkWindow, so the request is dropped. Release ungrabs the
  // seat whatever grab it holds.
  if (capture)
    gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr);
  else
    gdk_seat_ungrab(seat);
}

void GtkDriver::SetIcon(HWND hwnd, int kind, const Win32IconImage* image) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  // kind indexes icons directly, so any other value is rejected.
  if (!n || (kind != ICON_SMALL && kind != ICON_BIG)) return;
  // The previous pixbuf is released first. A null image clears this slot; the other icon stays in
  // the list.
  if (n->icons[kind]) g_object_unref(n->icons[kind]);
  n->icons[kind] = image ? PixbufOf(*image) : nullptr;
  GList* list = nullptr;
  for (GdkPixbuf* pb : n->icons)
    if (pb) list = g_list_append(list, pb);
  gtk_window_set_icon_list(GTK_WINDOW(n->widget), list);  // takes its own references
  // Frees only the list nodes; the pixbufs stay owned by icons.
  g_list_free(list);
}

void GtkDriver::SetCursor(HWND hwnd, HCURSOR cursor) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  GdkWindow* gw = n ? gtk_widget_get_window(n->widget) : nullptr;
  if (!gw) return;
  uintptr_t id = reinterpret_cast<uintptr_t>(cursor);
  // The cache is keyed by the handle's value and keeps each cursor for the life of the driver. If
  // creation returns null, the entry stays null, is retried next time, and the window falls back
  // to its parent's cursor.
  GdkCursor*& cached = cursors_[id];
  if (!cached) cached = gdk_cursor_new_from_name(gdk_window_get_display(gw), CursorName(id));
  gdk_window_set_cursor(gw, cached);
}

bool GtkDriver::GetCursorPos(POINT* pt) {
  if (!Here()) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  gint x, y;
  // Gives root-window (screen) coordinates.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  *pt = POINT{x, y};
  return true;
}

bool GtkDriver::GetPointerButtons(WPARAM* keys) {
  if (!Here()) return false;
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  // Read at the root window: also true while the window manager moves a window.
  GdkModifierType state = (GdkModifierType)0;
  gdk_device_get_state(pointer, gdk_screen_get_root_window(gdk_display_get_default_screen(display)), nullptr, &state);
  *keys = KeysOf(state) & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
  return true;
}

bool GtkDriver::NotifyIcon(DWORD message, const Win32NotifyIcon& icon) {
  return Here() ? GtkTrayNotifyIcon(message, icon) : false;
}

void GtkDriver::SetClipboardText(const std::wstring& text) {
  if (!Here()) return;
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), WideToUtf8(text).c_str(), -1);
}

std::vector<Win32Monitor> GtkDriver::GetMonitors() {
  std::vector<Win32Monitor> list;
  if (!Here()) return list;
  GdkDisplay* display = gdk_display_get_default();
  int count = display ? gdk_display_get_n_monitors(display) : 0;
  for (int i = 0; i < count; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &w);
    // GDK rectangles are turned into RECTs whose right and bottom edges are exclusive: x + width
    // and y + height.
    list.push_back(Win32Monitor{{g.x, g.y, g.x + g.width, g.y + g.height},
                                {w.x, w.y, w.x + w.width, w.y + w.height},
                                gdk_monitor_is_primary(m) != FALSE});
  }
  bool anyPrimary = false;
  for (auto& m : list) anyPrimary |= m.primary;
  // When the display names no primary monitor, the first one is marked, so a non-empty list always
  // has one.
  if (!list.empty() && !anyPrimary) list.front().primary = true;
  return list;
}

// GTK applies the window scale to every window itself; what is left for the
// program is the text resolution (Xft.dpi over that scale), 96 when unset.
int GtkDriver::GetScreenDpi() {
  if (!Here()) return 96;
  GdkScreen* screen = gdk_screen_get_default();
  double dpi = screen ? gdk_screen_get_resolution(screen) : -1;
  // The resolution is rounded to the nearest integer, for example 143.9 to 144. An unset
  // resolution reads as -1, and both that and the no-screen case give 96.
  return dpi > 0 ? static_cast<int>(dpi + 0.5) : 96;
}

void GtkDriver::Wait(int fd, int timeoutMs) {
  // The queue descriptor is watched only while it stays the same; a new fd replaces the old watch.
  if (fd != watchedFd_) {
    if (watch_) g_source_remove(watch_);
    watch_ = g_unix_fd_add(fd, G_IO_IN, OnQueueReadable, nullptr);
    watchedFd_ = fd;
  }
  GSource* timer = nullptr;
  if (timeoutMs >= 0) {
    // The timer exists only to wake the blocking iteration below when nothing else arrives. It
    // removes itself when it fires, and a negative timeout waits with no limit.
    timer = g_timeout_source_new(timeoutMs);
    g_source_set_callback(timer, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(timer, nullptr);
  }
  // Blocks until one or more sources dispatch: queue input, GDK events, or the timer.
  g_main_context_iteration(nullptr, TRUE);
  if (timer) {
    // If the timer never fired, it is destroyed here so it cannot wake a later Wait. The unref
    // drops the reference from g_timeout_source_new.
    g_source_destroy(timer);
    g_source_unref(timer);
  }
}

GtkWidget* GtkDriver::Widget(HWND hwnd) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  return n ? n->widget : nullptr;
}

void GtkDriver::Present(HWND hwnd, const RECT& clip) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  if (!n) return;
  // The clip is in window coordinates, the same as the widget's, so OnDraw repaints just that
  // area.
  gtk_widget_queue_draw_area(n->widget, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  if (n->exStyle & WS_EX_LAYERED) UpdateInputShape(n, clip);
  RedrawBlendedOver(hwnd);
}

const char* GtkDriver::CursorName(uintptr_t id) {
  // The ids are the predefined Win32 cursor resource numbers (the IDC_* values). Any other id,
  // such as a loaded cursor's handle, maps to "default", and a null cursor hides the pointer.
  switch (id) {
    case 0: return "none";
    case 32513: return "text";
    case 32514: return "wait";
    case 32515: return "crosshair";
    case 32516: return "n-resize";
    case 32642: return "nwse-resize";
    case 32643: return "nesw-resize";
    case 32644: return "ew-resize";
    case 32645: return "ns-resize";
    case 32646: return "move";
    case 32648: return "not-allowed";
    case 32649: return "pointer";
    case 32650: return "progress";
    case 32651: return "help";
  }
  return "default";
}

// The painted part of the input shape follows the alpha just painted there.
void GtkDriver::UpdateInputShape(Native* n, const RECT& clip) {
  // Surface hands back a reference, released after the shape is computed.
  cairo_surface_t* surface = Surface(n->hwnd);
  if (!surface) return;
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const cairo_rectangle_int_t area{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top};
  cairo_region_t* opaque = OpaqueRegion(surface, clip);
  // Until painted, the whole window takes input. Each call then replaces only the clip's part of
  // the shape with the pixels painted there that have any alpha. Pixels outside the clip keep
  // their earlier state.
  if (!n->inputShape) {  // the whole window until painted
    const cairo_rectangle_int_t all{0, 0, width, height};
    n->inputShape = cairo_region_create_rectangle(&all);
  }
  cairo_region_subtract_rectangle(n->inputShape, &area);
  cairo_region_union(n->inputShape, opaque);
  cairo_region_destroy(opaque);
  cairo_surface_destroy(surface);
  gtk_widget_input_shape_combine_region(n->widget, n->inputShape);
  // Fully transparent pixels are no part of the window: what lies beneath shows there.
  if (Emulated(n)) gtk_widget_shape_combine_region(n->widget, n->inputShape);
}

bool GtkDriver::SizeChanged(const RECT& a, const RECT& b) {
  return a.right - a.left != b.right - b.left || a.bottom - a.top != b.bottom - b.top;
}

// Translucent windows blended with this one's pixels show them again.
void GtkDriver::RedrawBlendedOver(HWND owner) {
  // Only driver-blended, visible windows whose owner is this window are redrawn; the window itself
  // is skipped.
  for (auto& [h, m] : natives_)
    if (Emulated(m) && h != owner && gtk_widget_get_visible(m->widget) && GetWindow(h, GW_OWNER) == owner)
      gtk_widget_queue_draw(m->widget);
}

// After a resize the surface's new size decides the whole shape.
void GtkDriver::ReshapeAll(Native* n) {
  cairo_surface_t* surface = Surface(n->hwnd);
  if (!surface) return;
  const RECT all{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  cairo_surface_destroy(surface);
  // Dropping the old shape makes UpdateInputShape start again from the new full size. With a clip
  // that covers everything, the result is exactly the surface's nonzero-alpha pixels.
  if (n->inputShape) {
    cairo_region_destroy(n->inputShape);
    n->inputShape = nullptr;
  }
  UpdateInputShape(n, all);
}

// Paints what a translucent window blends with when no compositor does it: its
// owner's pixels where the owner lies beneath, the plain backdrop elsewhere.
void GtkDriver::PaintBackdrop(Native* n, cairo_t* cr) {
  // The owner's surface is drawn at its offset from this window. Example: an owner at (100,100)
  // and this window at (150,120) give an offset of (-50,-20), so the owner's pixel (50,20) lands
  // at this window's origin. With no owner, or a hidden one, only the plain backdrop is painted.
  Native* owner = Find(GetWindow(n->hwnd, GW_OWNER));
  cairo_surface_t* below = owner && gtk_widget_get_visible(owner->widget) ? Surface(owner->hwnd) : nullptr;
  PaintBlendBackdrop(cr, below,
                     POINT{owner ? owner->configured.left - n->configured.left : 0,
                           owner ? owner->configured.top - n->configured.top : 0});
  if (below) cairo_surface_destroy(below);
}

void GtkDriver::ApplyStyle(Native* n, DWORD exStyle) {
  // Leaving the layered style gives the window back its full input area. The bounding shape is
  // only ever set on windows without an RGBA visual, so only those clear it.
  if (!(exStyle & WS_EX_LAYERED) && n->inputShape) {
    cairo_region_destroy(n->inputShape);
    n->inputShape = nullptr;
    gtk_widget_input_shape_combine_region(n->widget, nullptr);
    if (!n->rgba) gtk_widget_shape_combine_region(n->widget, nullptr);
  }
  GtkWindow* win = GTK_WINDOW(n->widget);
  bool tool = exStyle & WS_EX_TOOLWINDOW;
  // Tool windows stay out of the taskbar and the pager.
  gtk_window_set_skip_taskbar_hint(win, tool);
  gtk_window_set_skip_pager_hint(win, tool);
  gtk_window_set_keep_above(win, (exStyle & WS_EX_TOPMOST) != 0);
  n->exStyle = exStyle;
}

bool GtkDriverActiveHere() {
  GtkDriver* d = g_gtk.load();
  // True only on the GTK thread while this driver is the current one. Dialogs use it to fall back
  // to stderr anywhere else.
  return d && Win32CurrentDriver() == d && d->Here();
}

bool Win32StartGtkDriver() {
  // A later call selects the existing driver again instead of initializing GTK twice.
  if (GtkDriver* d = g_gtk.load()) {
    Win32UseDriver(d);
    return true;
  }
  // The program sets its own locale (numbers stay "C"); GTK must not replace it.
  gtk_disable_setlocale();
  // Fails, for example, without a display. No driver is then made, and the caller keeps its own.
  if (!gtk_init_check(nullptr, nullptr)) return false;
  // The constructor records the calling thread as the GTK thread that Here checks against.
  g_gtk = new GtkDriver;  // lives as long as the process: windows may outlive any owner
  Win32UseDriver(g_gtk.load());
  InstallGtkDialogs();
  // Monitors plugged in, unplugged or rearranged reach the windows as WM_DISPLAYCHANGE.
  if (GdkScreen* screen = gdk_screen_get_default()) {
    // The unary plus turns the captureless lambda into a plain function pointer for G_CALLBACK.
    auto changed = +[](GdkScreen*, gpointer) { Win32DriverDisplayChanged(); };
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(changed), nullptr);
    g_signal_connect(screen, "size-changed", G_CALLBACK(changed), nullptr);
  }
  return true;
}

// Returns nullptr off the GTK thread, or for a handle without a native window.
void* GtkNativeWindow(HWND hwnd) { return GtkDriverActiveHere() ? g_gtk.load()->Widget(hwnd) : nullptr; }
