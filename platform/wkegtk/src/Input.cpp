// Input reaches the page as GDK events on the page widget's window, as if
// the user had used the off-screen window; focus, cursor and caret follow.
// The page takes a mouse event over a link or an editable element (and the
// release of a press it took), and a wheel turn when its document can scroll
// that way.
//
// The page runs in WebKit's own process, and WebKit tells of a new hover
// target (the cursor) only after the page has handled the move, so the cursor
// is about an earlier event. A mouse move or press therefore waits, a bounded
// while, for our script in the page to report that event (its point and the
// kind of its target), and answers from that report.
#include <gdk/gdkkeysyms.h>

#include <utility>

#include "WkeView.h"
#include "win32/messages.h"

namespace wkegtk {
namespace {

// Cursor kinds the program maps to its cursors.
constexpr int kCursorArrow = 0, kCursorHand = 2, kCursorBeam = 3;

// How long a mouse event waits for the page's report of it: far above a
// page's usual answer on a loaded machine, short enough for a page that hangs.
constexpr gint64 kReportWaitUs = 2 * G_USEC_PER_SEC;
// Reports kept: a move brings two (pointer and mouse events).
constexpr size_t kKeptReports = 16;

// Our script in every frame, in our own world: the page cannot reach its
// listeners, and they listen on the window in the capture phase from the
// document's start, before anything of the page can stop the event. The kind
// is what WebKit's hit test says: a link (an element with an address) above
// all, then an editable element (a text field, a text area, editable content).
constexpr char kMouseReportScript[] =
    "(function(){var h=window.webkit.messageHandlers.lumivexMouse,X='http://www.w3.org/1999/xlink';"
    "function kind(t){for(var e=t;e;e=e.parentElement)"
    "if((e.localName==='a'||e.localName==='area')&&(e.hasAttribute('href')||e.hasAttributeNS(X,'href')))return 2;"
    "if(!t)return 0;if(t.localName==='textarea')return 3;"
    "if(t.localName==='input')return /^(text|search|email|url|tel|password|number)$/.test(t.type)?3:0;"
    "return t.isContentEditable?3:0;}"
    "function tell(e){if(!e.isTrusted||(e.pointerType&&e.pointerType!=='mouse'))return;"
    "var t=e.target;if(t&&t.nodeType!==1)t=t.parentElement||null;"
    "h.postMessage([/down$/.test(e.type)?1:0,e.screenX,e.screenY,kind(t)]);}"
    "['pointermove','pointerdown','mousemove','mousedown'].forEach(function(t){"
    "window.addEventListener(t,tell,true);});})();";

guint32 Now() { return static_cast<guint32>(g_get_monotonic_time() / 1000); }

guint State(unsigned flags) {
  guint state = 0;
  if (flags & MK_LBUTTON) state |= GDK_BUTTON1_MASK;
  if (flags & MK_MBUTTON) state |= GDK_BUTTON2_MASK;
  if (flags & MK_RBUTTON) state |= GDK_BUTTON3_MASK;
  if (flags & MK_SHIFT) state |= GDK_SHIFT_MASK;
  if (flags & MK_CONTROL) state |= GDK_CONTROL_MASK;
  return state;
}

GdkDevice* Pointer() {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

GdkDevice* Keyboard() {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  return seat ? gdk_seat_get_keyboard(seat) : nullptr;
}

// The page widget's own GDK window, or null before the first load.
GdkWindow* PageWindow(View* view) {
  return view && view->web ? gtk_widget_get_window(GTK_WIDGET(view->web)) : nullptr;
}

bool Inside(const View* view, int x, int y) { return x >= 0 && y >= 0 && x < view->width && y < view->height; }

gboolean Expire(gpointer expired) {
  *static_cast<bool*>(expired) = true;
  return G_SOURCE_REMOVE;
}

// The report of the mouse event numbered `sent` (a press or a move to x, y):
// the first since that event was delivered with its point. WebKit may fold
// moves waiting to go into the newest, so a report is matched by point, not
// by count.
const MouseReport* FindReport(const View* view, unsigned sent, bool press, int x, int y) {
  for (const MouseReport& report : view->mouseReports)
    if (report.after >= sent && report.press == press && report.x == x && report.y == y) return &report;
  return nullptr;
}

// FindReport, running the main loop until the report comes or the wait ends.
// A handler run meanwhile (the program's, a native function) may free the
// view: `*view` is null then.
const MouseReport* AwaitReport(wkeWebView handle, View** view, unsigned sent, bool press, int x, int y) {
  const MouseReport* report = FindReport(*view, sent, press, x, y);
  if (report) return report;
  bool expired = false;
  GSource* timer = g_timeout_source_new(static_cast<guint>(kReportWaitUs / 1000));
  g_source_set_callback(timer, Expire, &expired, nullptr);
  g_source_attach(timer, nullptr);
  while (!report && !expired) {
    g_main_context_iteration(nullptr, TRUE);
    if (!(*view = FromHandle(handle))) break;
    report = FindReport(*view, sent, press, x, y);
  }
  g_source_destroy(timer);
  g_source_unref(timer);
  if (*view && !report) (*view)->mouseReportsLate = true;
  return report;
}

void Remember(View* view, int x, int y, unsigned flags) {
  view->lastMouseX = x;
  view->lastMouseY = y;
  view->lastMouseFlags = flags;
}

// Whether the page takes the mouse move or press just delivered as event
// number `sent`.
bool Taken(wkeWebView handle, View* view, unsigned sent, bool press, int x, int y, unsigned flags) {
  const bool inPlace = !press && x == view->lastMouseX && y == view->lastMouseY && flags == view->lastMouseFlags;
  Remember(view, x, y, flags);
  if (!Inside(view, x, y) || !view->committed) {
    view->lastMouseTaken = false;
    return false;
  }
  // A move to where the mouse is already may bring the page no event: what
  // was under it stays.
  if (inPlace) return view->lastMouseTaken;
  // A page that did not answer the last wait is not waited for (it may hang)
  // until it reports again; then, as when a report does not come, the hover
  // target WebKit told last answers (which may be an earlier event's).
  const MouseReport* report = view->mouseReportsLate ? nullptr : AwaitReport(handle, &view, sent, press, x, y);
  if (!view) return false;
  view->lastMouseTaken = (report ? report->kind : view->cursorKind) != kCursorArrow;
  return view->lastMouseTaken;
}

void Deliver(GdkEvent* event, GdkWindow* window, GdkDevice* device) {
  event->any.window = GDK_WINDOW(g_object_ref(window));
  if (device) {
    gdk_event_set_device(event, device);
    gdk_event_set_source_device(event, device);
  }
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void Button(GdkWindow* window, GdkEventType type, guint button, int x, int y, unsigned flags) {
  GdkEvent* event = gdk_event_new(type);
  event->button.time = Now();
  event->button.x = event->button.x_root = x;
  event->button.y = event->button.y_root = y;
  event->button.button = button;
  event->button.state = State(flags);
  Deliver(event, window, Pointer());
}

// Keys that stand for no text: editing, moving, modifiers and function keys.
guint KeyvalForVirtualKey(unsigned vk) {
  switch (vk) {
    case VK_BACK: return GDK_KEY_BackSpace;
    case VK_TAB: return GDK_KEY_Tab;
    case VK_RETURN: return GDK_KEY_Return;
    case VK_SHIFT: return GDK_KEY_Shift_L;
    case VK_CONTROL: return GDK_KEY_Control_L;
    case VK_MENU: return GDK_KEY_Alt_L;
    case VK_ESCAPE: return GDK_KEY_Escape;
    case VK_PRIOR: return GDK_KEY_Page_Up;
    case VK_NEXT: return GDK_KEY_Page_Down;
    case VK_END: return GDK_KEY_End;
    case VK_HOME: return GDK_KEY_Home;
    case VK_LEFT: return GDK_KEY_Left;
    case VK_UP: return GDK_KEY_Up;
    case VK_RIGHT: return GDK_KEY_Right;
    case VK_DOWN: return GDK_KEY_Down;
    case VK_INSERT: return GDK_KEY_Insert;
    case VK_DELETE: return GDK_KEY_Delete;
    default: break;
  }
  // F1 to F12.
  if (vk >= VK_F1 && vk < VK_F1 + 12) return GDK_KEY_F1 + (vk - VK_F1);
  return 0;
}

bool Key(View* view, GdkEventType type, guint keyval) {
  if (!view || !view->web || !keyval) return false;
  // Keys go to the window, which hands them to its focused widget.
  GdkWindow* window = gtk_widget_get_window(view->offscreen);
  if (!window) return false;
  GdkEvent* event = gdk_event_new(type);
  event->key.time = Now();
  event->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                        &count) &&
      count > 0)
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  Deliver(event, window, Keyboard());
  return true;
}

// The page widget alone hears of focus: the window's own focus handling asks
// the X server about pointer state on a window that exists only here.
void Focus(View* view, bool in) {
  GtkWidget* page = GTK_WIDGET(view->web);
  if (in) gtk_widget_grab_focus(page);
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.in = in;
  event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(page)));
  gdk_event_set_device(event, Keyboard());
  gtk_widget_send_focus_change(page, event);
  gdk_event_free(event);
}

void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (webkit_hit_test_result_context_is_link(hit))
    view->cursorKind = kCursorHand;
  else if (webkit_hit_test_result_context_is_editable(hit))
    view->cursorKind = kCursorBeam;
  else
    view->cursorKind = kCursorArrow;
}

}  // namespace

const char* MouseReportScript() { return kMouseReportScript; }

void OnMouseReport(View* view, bool press, int x, int y, int kind) {
  view->mouseReportsLate = false;
  const int known = kind == kCursorHand || kind == kCursorBeam ? kind : kCursorArrow;
  view->mouseReports.push_back(MouseReport{view->mouseSent, press, x, y, known});
  if (view->mouseReports.size() > kKeptReports) view->mouseReports.pop_front();
}

void AttachInput(View* view) {
  g_signal_connect(view->web, "mouse-target-changed", G_CALLBACK(OnMouseTarget), view);
  gtk_widget_set_can_focus(GTK_WIDGET(view->web), TRUE);
}

}  // namespace wkegtk

using namespace wkegtk;

// A press is a person's gesture: it allows the page one call of a bound function (Script.cpp).
WKE_EXPORT bool wkeFireMouseEvent(wkeWebView handle, unsigned int message, int x, int y, unsigned int flags) {
  View* view = FromHandle(handle);
  GdkWindow* window = ShowsPage(view) ? PageWindow(view) : nullptr;
  if (!window) return false;
  switch (message) {
    case WM_MOUSEMOVE: {
      GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
      event->motion.time = Now();
      event->motion.x = event->motion.x_root = x;
      event->motion.y = event->motion.y_root = y;
      event->motion.state = State(flags);
      const unsigned sent = ++view->mouseSent;
      Deliver(event, window, Pointer());
      return Taken(handle, view, sent, false, x, y, flags);
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    // GDK tells a double click as a press followed by a double press.
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      const guint button = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK   ? 1
                           : message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK ? 2
                                                                                      : 3;
      const unsigned sent = ++view->mouseSent;
      Button(window, GDK_BUTTON_PRESS, button, x, y, flags);
      if (Inside(view, x, y)) ++view->presses;
      if (message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDBLCLK || message == WM_RBUTTONDBLCLK)
        Button(window, GDK_2BUTTON_PRESS, button, x, y, flags);
      const bool taken = Taken(handle, view, sent, true, x, y, flags);
      if (View* live = FromHandle(handle)) live->pressTaken = taken;
      return taken;
    }
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
      const guint button = message == WM_LBUTTONUP ? 1 : message == WM_MBUTTONUP ? 2 : 3;
      ++view->mouseSent;
      Button(window, GDK_BUTTON_RELEASE, button, x, y, flags);
      Remember(view, x, y, flags);
      return std::exchange(view->pressTaken, false);
    }
    default: return false;
  }
}

// The wheel's delta as it is: 120 a notch, positive away from the user.
WKE_EXPORT bool wkeFireMouseWheelEvent(wkeWebView handle, int x, int y, int delta, unsigned int flags) {
  View* view = FromHandle(handle);
  GdkWindow* window = ShowsPage(view) ? PageWindow(view) : nullptr;
  if (!window || delta == 0) return false;
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.time = Now();
  event->scroll.x = event->scroll.x_root = x;
  event->scroll.y = event->scroll.y_root = y;
  event->scroll.state = State(flags);
  event->scroll.direction = GDK_SCROLL_SMOOTH;
  event->scroll.delta_x = 0;
  event->scroll.delta_y = -delta / 120.0;
  const bool canScroll = delta > 0 ? view->scrollY > 0 : view->scrollY < view->maxScrollY;
  Deliver(event, window, Pointer());
  return Inside(view, x, y) && canScroll;
}

// Key-down and key-up carry the keys that make no text; text comes with
// wkeFireKeyPressEvent, so no character arrives twice.
WKE_EXPORT bool wkeFireKeyDownEvent(wkeWebView handle, unsigned int vk, unsigned int, bool) {
  return Key(FromHandle(handle), GDK_KEY_PRESS, KeyvalForVirtualKey(vk));
}

WKE_EXPORT bool wkeFireKeyUpEvent(wkeWebView handle, unsigned int vk, unsigned int, bool) {
  return Key(FromHandle(handle), GDK_KEY_RELEASE, KeyvalForVirtualKey(vk));
}

WKE_EXPORT bool wkeFireKeyPressEvent(wkeWebView handle, unsigned int charCode, unsigned int, bool) {
  // Control characters came as their keys already.
  if (charCode < 0x20 || charCode == 0x7F) return false;
  View* view = FromHandle(handle);
  guint keyval = gdk_unicode_to_keyval(charCode);
  if (!Key(view, GDK_KEY_PRESS, keyval)) return false;
  Key(view, GDK_KEY_RELEASE, keyval);
  return true;
}

WKE_EXPORT void wkeSetFocus(wkeWebView handle) {
  if (View* view = FromHandle(handle); view && view->web) Focus(view, true);
}

WKE_EXPORT void wkeKillFocus(wkeWebView handle) {
  if (View* view = FromHandle(handle); view && view->web) Focus(view, false);
}

WKE_EXPORT int wkeGetCursorInfoType(wkeWebView handle) {
  View* view = FromHandle(handle);
  return view ? view->cursorKind : kCursorArrow;
}

WKE_EXPORT wkeRect wkeGetCaret(wkeWebView handle) {
  View* view = FromHandle(handle);
  return view ? view->caret : wkeRect{};
}
