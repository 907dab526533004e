// Moves and resizes started by a press on a window's frame or caption. A
// window manager carries them out where it offers to; elsewhere (a bare X
// server) the driver does, on a pointer grab of the window itself. GDK's own
// stand-in grabs the pointer for a window of its own and loses the release
// when the dragged window goes meanwhile: the pointer then stays grabbed and
// no window takes a click again.
#include <algorithm>

#include "gtk_driver.h"
#include "win32/drivers.h"

namespace {

GdkModifierType ButtonMask(guint button) { return (GdkModifierType)(GDK_BUTTON1_MASK << (button - 1)); }

bool Moves(int edge, int a, int b, int c) { return edge == a || edge == b || edge == c; }

}  // namespace

void GtkDriver::BeginMoveDrag(HWND hwnd) { BeginFrameDrag(hwnd, 0); }

void GtkDriver::BeginResizeDrag(HWND hwnd, int edge) {
  if (edge >= WMSZ_LEFT && edge <= WMSZ_BOTTOMRIGHT) BeginFrameDrag(hwnd, edge);
}

void GtkDriver::BeginFrameDrag(HWND hwnd, int edge) {
  Native* n = Here() ? Find(hwnd) : nullptr;
  if (!n || !n->pressButton) return;
  // The window system moves or resizes the window; releasing the button ends that,
  // so no WM_LBUTTONUP reaches the window: end any capture the toolkit took for it.
  ReleaseCapture();
  if (!GtkWindowManagerMovesWindows(n->widget)) {
    StartFrameDrag(n, edge);
    return;
  }
  GtkWindow* win = GTK_WINDOW(n->widget);
  if (!edge) {
    gtk_window_begin_move_drag(win, n->pressButton, n->pressRootX, n->pressRootY, n->pressTime);
    return;
  }
  static const GdkWindowEdge kEdges[] = {GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_EAST,
                                         GDK_WINDOW_EDGE_NORTH,      GDK_WINDOW_EDGE_NORTH_WEST,
                                         GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_SOUTH,
                                         GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH_EAST};
  gtk_window_begin_resize_drag(win, kEdges[edge - WMSZ_LEFT], n->pressButton, n->pressRootX, n->pressRootY,
                               n->pressTime);
}

void GtkDriver::StartFrameDrag(Native* n, int edge) {
  EndFrameDrag();
  GdkWindow* gw = gtk_widget_get_window(n->widget);
  GdkDisplay* display = gtk_widget_get_display(n->widget);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!gw || !pointer) return;
  // The press may have been served after its release: then the drag is over.
  GdkModifierType state = (GdkModifierType)0;
  gdk_device_get_state(pointer, gdk_screen_get_root_window(gdk_display_get_default_screen(display)), nullptr, &state);
  if (!(state & ButtonMask(n->pressButton))) return;
  if (gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr, nullptr, nullptr) !=
      GDK_GRAB_SUCCESS)
    return;
  frameDrag_ = FrameDrag{n->hwnd, edge, (guint)n->pressButton, POINT{n->pressRootX, n->pressRootY}, n->configured};
}

// The window follows the pointer; a motion without the button ends the drag
// (its release went elsewhere).
void GtkDriver::FollowFrameDrag(const GdkEventMotion* e) {
  Native* n = Find(frameDrag_.hwnd);
  if (!n || !(e->state & ButtonMask(frameDrag_.button))) {
    EndFrameDrag();
    return;
  }
  GdkWindow* gw = gtk_widget_get_window(n->widget);
  if (!gw) return;
  const FrameDrag& d = frameDrag_;
  const int dx = (int)e->x_root - d.start.x, dy = (int)e->y_root - d.start.y;
  RECT r = d.rect;
  if (!d.edge) {
    gdk_window_move(gw, r.left + dx, r.top + dy);
    return;
  }
  const bool left = Moves(d.edge, WMSZ_LEFT, WMSZ_TOPLEFT, WMSZ_BOTTOMLEFT);
  const bool right = Moves(d.edge, WMSZ_RIGHT, WMSZ_TOPRIGHT, WMSZ_BOTTOMRIGHT);
  const bool top = Moves(d.edge, WMSZ_TOP, WMSZ_TOPLEFT, WMSZ_TOPRIGHT);
  const bool bottom = Moves(d.edge, WMSZ_BOTTOM, WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT);
  if (left) r.left += dx;
  if (right) r.right += dx;
  if (top) r.top += dy;
  if (bottom) r.bottom += dy;
  // Within the size limits; the edges not dragged stay put.
  gint w = std::max<LONG>(1, r.right - r.left), h = std::max<LONG>(1, r.bottom - r.top);
  if (n->limitHints) gdk_window_constrain_size(&n->limits, n->limitHints, w, h, &w, &h);
  if (left) r.left = r.right - w;
  if (top) r.top = r.bottom - h;
  gdk_window_move_resize(gw, r.left, r.top, w, h);
}

void GtkDriver::EndFrameDrag() {
  if (!frameDrag_.hwnd) return;
  frameDrag_ = FrameDrag{};
  if (GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default())) gdk_seat_ungrab(seat);
}

// Another pointer grab (another program's, or a capture) ends the drag; the
// drag's own grab breaking the press's implicit one does not.
gboolean GtkDriver::OnGrabBroken(GtkWidget* w, GdkEventGrabBroken* e, Native* n) {
  GtkDriver* self = g_gtk.load();
  if (self->frameDrag_.hwnd == n->hwnd && !e->keyboard && !e->implicit && e->grab_window != gtk_widget_get_window(w))
    self->frameDrag_ = FrameDrag{};
  return FALSE;
}
