// GDK events of the driver's windows become Windows messages: drawing, mouse,
// wheel, keys and input-method text, focus, moves and sizes, closing, state;
// and the wake-ups of the message queue that the loop waits on.
#include <unistd.h>

#include <cmath>

#include "gtk_driver.h"
#include "win32/drivers.h"

namespace {

// Floors rather than truncates, so a pointer half a pixel left of the window (x = -0.5, seen
// during grabs) maps to -1 and stays outside the client area instead of landing on column 0.
POINT PointOf(double x, double y) { return POINT{(LONG)std::floor(x), (LONG)std::floor(y)}; }

}  // namespace

// The queue's fd only wakes the loop; the layer drains it and reads the queue.
gboolean GtkDriver::OnQueueReadable(gint fd, GIOCondition, gpointer) {
  // Reads one 8-byte value to clear the readiness, so the watch does not fire again for the same
  // wake-up; a failed read is ignored and the watch stays installed.
  uint64_t value;
  ssize_t r = read(fd, &value, sizeof value);
  (void)r;
  return G_SOURCE_CONTINUE;
}

gboolean GtkDriver::OnDraw(GtkWidget*, cairo_t* cr, Native* n) {
  // The window layer paints first, so the surface fetched next already holds this frame's pixels.
  Win32DriverPaint(n->hwnd);
  GtkDriver* self = g_gtk.load();
  if (cairo_surface_t* s = self->Surface(n->hwnd)) {
    // A window the driver blends itself gets its backdrop first and the surface composited OVER
    // it; otherwise SOURCE copies the surface's pixels, alpha included, over whatever was there.
    const bool blend = Emulated(n);
    if (blend) self->PaintBackdrop(n, cr);
    cairo_set_operator(cr, blend ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    // The surface from Surface is owned here and released once painted.
    cairo_surface_destroy(s);
  }
  return TRUE;
}

gboolean GtkDriver::OnMotion(GtkWidget*, GdkEventMotion* e, Native* n) {
  GtkDriver* self = g_gtk.load();
  if (self->FrameDragging()) {  // the window system's, as far as the windows know
    self->FollowFrameDrag(e);
    return TRUE;
  }
  Win32DriverMouse(n->hwnd, WM_MOUSEMOVE, PointOf(e->x, e->y), KeysOf(e->state), 0);
  return TRUE;
}

gboolean GtkDriver::OnButton(GtkWidget* w, GdkEventButton* e, Native* n) {
  UINT base;
  switch (e->button) {
    case 1: base = WM_LBUTTONDOWN; break;
    case 2: base = WM_MBUTTONDOWN; break;
    case 3: base = WM_RBUTTONDOWN; break;
    // Buttons beyond the third are not mapped; FALSE lets GTK handle them.
    default: return FALSE;
  }
  GtkDriver* self = g_gtk.load();
  if (self->FrameDragging()) {  // the drag takes the buttons; its own button's release ends it
    if (e->type == GDK_BUTTON_RELEASE && e->button == self->frameDrag_.button) {
      n->pressButton = 0;
      self->EndFrameDrag();
    }
    return TRUE;
  }
  UINT msg;
  if (e->type == GDK_BUTTON_PRESS) {
    msg = base;
    // Button, root position and time of the press are kept for BeginFrameDrag, which starts a move
    // or resize from exactly this press.
    n->pressButton = e->button;
    n->pressRootX = (int)e->x_root;
    n->pressRootY = (int)e->y_root;
    n->pressTime = e->time;
    // Taking focus on a press makes key events and the input method reach this widget.
    if (!gtk_widget_has_focus(w)) gtk_widget_grab_focus(w);
  } else if (e->type == GDK_2BUTTON_PRESS) {
    // GTK has already reported the second press; a window without double
    // clicks has had its WM_xBUTTONDOWN.
    if (!(Win32ClassStyle(n->hwnd) & CS_DBLCLKS)) return TRUE;
    // The down, double-click and up messages sit at the same offsets for every button, so the
    // middle button's base WM_MBUTTONDOWN plus 2 gives WM_MBUTTONDBLCLK, plus 1 WM_MBUTTONUP.
    msg = base + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
  } else if (e->type == GDK_BUTTON_RELEASE) {
    msg = base + (WM_LBUTTONUP - WM_LBUTTONDOWN);
    // Cleared so a frame drag asked for after the release finds no press to start from.
    n->pressButton = 0;
  } else {
    // Triple presses are swallowed without a message.
    return TRUE;
  }
  // The state holds the buttons before this event; Windows reports them after it.
  WPARAM keys = KeysOf(e->state);
  WPARAM bit = e->button == 1 ? MK_LBUTTON : e->button == 2 ? MK_MBUTTON : MK_RBUTTON;
  // A left release with GDK_BUTTON1_MASK in the state reports keys without MK_LBUTTON; a press
  // adds its own bit.
  keys = e->type == GDK_BUTTON_RELEASE ? (keys & ~bit) : (keys | bit);
  Win32DriverMouse(n->hwnd, msg, PointOf(e->x, e->y), keys, 0);
  return TRUE;
}

gboolean GtkDriver::OnScroll(GtkWidget*, GdkEventScroll* e, Native* n) {
  UINT msg = WM_MOUSEWHEEL;
  int delta = 0;
  // GDK's down is Windows' negative wheel delta; left is a negative horizontal delta.
  switch (e->direction) {
    case GDK_SCROLL_UP: delta = WHEEL_DELTA; break;
    case GDK_SCROLL_DOWN: delta = -WHEEL_DELTA; break;
    case GDK_SCROLL_LEFT: msg = WM_MOUSEHWHEEL; delta = -WHEEL_DELTA; break;
    case GDK_SCROLL_RIGHT: msg = WM_MOUSEHWHEEL; delta = WHEEL_DELTA; break;
    case GDK_SCROLL_SMOOTH: {
      double dx = 0, dy = 0;
      gdk_event_get_scroll_deltas((GdkEvent*)e, &dx, &dy);
      if (dy != 0) {
        // Smooth steps scale to wheel units: dy = 1.0 gives -120, dy = 0.5 gives -60. A vertical
        // part wins, so a diagonal step reports only its vertical delta.
        delta = (int)std::lround(-dy * WHEEL_DELTA);
      } else {
        msg = WM_MOUSEHWHEEL;
        delta = (int)std::lround(dx * WHEEL_DELTA);
      }
      break;
    }
  }
  // A tiny smooth step such as dy = 0.004 rounds to 0 and sends nothing.
  if (delta) Win32DriverMouse(n->hwnd, msg, PointOf(e->x, e->y), KeysOf(e->state), delta);
  return TRUE;
}

wchar_t GtkDriver::ControlChar(guint keyval, guint state) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return L'\r';
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return L'\t';
    case GDK_KEY_BackSpace: return 8;
    case GDK_KEY_Escape: return 27;
  }
  // Ctrl with a letter gives the control code Windows puts in WM_CHAR: Ctrl+C gives 3, in either
  // case.
  if (state & GDK_CONTROL_MASK) {
    gunichar c = gdk_keyval_to_unicode(keyval);
    if (c >= 'a' && c <= 'z') return (wchar_t)(c - 'a' + 1);
    if (c >= 'A' && c <= 'Z') return (wchar_t)(c - 'A' + 1);
  }
  return 0;
}

gboolean GtkDriver::OnKey(GtkWidget*, GdkEventKey* e, Native* n) {
  const bool down = e->type == GDK_KEY_PRESS;
  const bool alt = e->state & GDK_MOD1_MASK;
  // With Alt held, keys become the WM_SYS* messages.
  UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  // While filtering, commits from the input method are collected in filtered rather than sent, so
  // they reach the window after the key message.
  n->filtering = true;
  n->filtered.clear();
  // With Ctrl or Alt held the input method is bypassed, so shortcuts arrive as keys.
  bool consumed = !(e->state & GDK_CONTROL_MASK) && !alt && gtk_im_context_filter_keypress(n->im, e);
  n->filtering = false;
  wchar_t ch = 0;
  if (down && !consumed) {
    ch = ControlChar(e->keyval, e->state);
    if (!ch && !(e->state & GDK_CONTROL_MASK)) {
      gunichar c = gdk_keyval_to_unicode(e->keyval);
      // Control codes below 0x20 and DEL are not sent as text; releases never carry a character.
      if (c >= 0x20 && c != 0x7F) ch = (wchar_t)c;
    }
  }
  // A key with a virtual-key code carries its character in the key message; one without is sent as
  // text alone.
  if (UINT vk = GdkKeyvalToVk(e->keyval)) Win32DriverKey(n->hwnd, msg, vk, ch);
  else if (ch) Win32DriverText(n->hwnd, std::wstring(1, ch));
  if (!n->filtered.empty()) Win32DriverText(n->hwnd, n->filtered);
  n->filtered.clear();
  return TRUE;
}

void GtkDriver::OnCommit(GtkIMContext*, const gchar* text, Native* n) {
  std::wstring wide = Utf8ToWide(text);
  // A commit outside a key press, such as one from the input method's own window, goes to the
  // window at once.
  if (n->filtering)
    n->filtered += wide;
  else
    Win32DriverText(n->hwnd, wide);
}

gboolean GtkDriver::OnLeave(GtkWidget*, GdkEventCrossing* e, Native* n) {
  // Grabs and ungrabs cross too, with the pointer still inside.
  if (e->mode == GDK_CROSSING_NORMAL && e->detail != GDK_NOTIFY_INFERIOR) Win32DriverMouseLeave(n->hwnd);
  return FALSE;
}

gboolean GtkDriver::OnFocus(GtkWidget*, GdkEventFocus* e, Native* n) {
  // The input method's focus follows the window's.
  if (e->in) gtk_im_context_focus_in(n->im);
  else gtk_im_context_focus_out(n->im);
  Win32DriverActivated(n->hwnd, e->in != 0);
  return FALSE;
}

gboolean GtkDriver::OnConfigure(GtkWidget*, GdkEventConfigure* e, Native* n) {
  // GDK gives origin and size, RECT right and bottom edges: x = 10, width = 200 gives right = 210.
  RECT r{e->x, e->y, e->x + e->width, e->y + e->height};
  const bool moved = r.left != n->configured.left || r.top != n->configured.top;
  const bool resized = SizeChanged(n->configured, r);
  n->configured = r;
  GtkDriver* self = g_gtk.load();
  // The qualified call runs SurfaceDriver's own SetWindowPos, bypassing any override, so the
  // surface has the new size before the window layer hears of it.
  self->SurfaceDriver::SetWindowPos(n->hwnd, r);
  // A layered window's shapes depend on its size and are rebuilt.
  if (resized && (n->exStyle & WS_EX_LAYERED)) self->ReshapeAll(n);
  // A blended window's backdrop depends on where it and its owner are.
  if (moved || resized) {
    if (Emulated(n)) gtk_widget_queue_draw(n->widget);
    self->RedrawBlendedOver(n->hwnd);
  }
  // The window layer hears of the move last, after surfaces and redraws are queued.
  Win32DriverMoved(n->hwnd, r);
  return FALSE;
}

gboolean GtkDriver::OnDelete(GtkWidget*, GdkEvent*, Native* n) {
  Win32DriverClose(n->hwnd);
  return TRUE;  // the window decides whether it goes
}

gboolean GtkDriver::OnWindowState(GtkWidget*, GdkEventWindowState* e, Native* n) {
  auto s = e->new_window_state;
  // Only minimize and maximize changes are reported; a minimized window that is also maximized
  // reports SW_MINIMIZE.
  if (e->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED)) {
    if (s & GDK_WINDOW_STATE_ICONIFIED) Win32DriverState(n->hwnd, SW_MINIMIZE);
    else if (s & GDK_WINDOW_STATE_MAXIMIZED) Win32DriverState(n->hwnd, SW_MAXIMIZE);
    else Win32DriverState(n->hwnd, SW_RESTORE);
  }
  return FALSE;
}

void GtkDriver::OnRealize(GtkWidget* w, Native* n) {
  // The input method is tied to the widget's GdkWindow, which exists only once the widget is
  // realized.
  gtk_im_context_set_client_window(n->im, gtk_widget_get_window(w));
}
