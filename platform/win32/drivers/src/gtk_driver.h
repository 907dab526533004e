// The GTK driver's class and the state it keeps per native window. Its bodies
// live by job: gtk_driver.cpp (creating, showing and placing windows, painting,
// the pointer, monitors), gtk_events.cpp (GDK events become Windows messages),
// gtk_stacking.cpp (owned windows above their owner, keep-above) and
// gtk_frame_drag.cpp (moves and resizes by a press on the frame).
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "gtk_internal.h"
#include "surface_driver.h"

struct Native {
  HWND hwnd = nullptr;
  GtkWidget* widget = nullptr;
  GtkIMContext* im = nullptr;
  RECT configured{};  // the geometry GTK last reported
  DWORD exStyle = 0;
  // Key handling: text the input method commits while a key is being filtered
  // follows that key's WM_KEYDOWN.
  bool filtering = false;
  std::wstring filtered;
  GtkFileDrop drop;  // files dragged over the window
  // The last button press, for moves started by the toolkit's caption drag.
  int pressButton = 0;
  int pressRootX = 0, pressRootY = 0;
  guint32 pressTime = 0;
  GdkPixbuf* icons[2] = {nullptr, nullptr};  // ICON_SMALL, ICON_BIG
  // Layered windows take input only where they are not fully transparent, as on Windows.
  cairo_region_t* inputShape = nullptr;
  // An RGBA visual: the compositor blends the window with what lies beneath.
  bool rgba = false;
  // The size limits, for resizes the driver carries out itself.
  GdkGeometry limits{};
  GdkWindowHints limitHints = (GdkWindowHints)0;
};

inline bool Emulated(const Native* n) { return BlendsWithoutCompositor(n->exStyle, n->rgba); }

inline WPARAM KeysOf(guint state) {
  WPARAM keys = 0;
  if (state & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
  if (state & GDK_BUTTON2_MASK) keys |= MK_MBUTTON;
  if (state & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
  if (state & GDK_SHIFT_MASK) keys |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) keys |= MK_CONTROL;
  return keys;
}

class GtkDriver : public SurfaceDriver {
 public:
  GtkDriver() : thread_(GetCurrentThreadId()) {}

  bool Here() const { return GetCurrentThreadId() == thread_; }

  Native* Find(HWND hwnd);
  void CreateWindow(const Win32WindowInfo& info) override;
  void DestroyWindow(HWND hwnd) override;
  void ShowWindow(HWND hwnd, bool show, bool activate) override;
  void SetWindowPos(HWND hwnd, const RECT& rect) override;
  void SetWindowState(HWND hwnd, int state) override;
  void SetSizeLimits(HWND hwnd, SIZE minSize, SIZE maxSize) override;
  void SetTopmost(HWND hwnd, bool topmost) override;
  void SetWindowText(HWND hwnd, const std::wstring& text) override;
  void SetStyle(HWND hwnd, DWORD style, DWORD exStyle) override;
  void Activate(HWND hwnd) override;
  void SetCapture(HWND hwnd, bool capture) override;
  void BeginMoveDrag(HWND hwnd) override;
  void BeginResizeDrag(HWND hwnd, int edge) override;
  void SetIcon(HWND hwnd, int kind, const Win32IconImage* image) override;
  void SetCursor(HWND hwnd, HCURSOR cursor) override;
  bool GetCursorPos(POINT* pt) override;
  bool GetPointerButtons(WPARAM* keys) override;
  bool NotifyIcon(DWORD message, const Win32NotifyIcon& icon) override;
  void SetClipboardText(const std::wstring& text) override;
  std::vector<Win32Monitor> GetMonitors() override;
  int GetScreenDpi() override;
  void Wait(int fd, int timeoutMs) override;
  GtkWidget* Widget(HWND hwnd);

 protected:
  void Present(HWND hwnd, const RECT& clip) override;

 private:
  static const char* CursorName(uintptr_t id);
  void UpdateInputShape(Native* n, const RECT& clip);
  static bool SizeChanged(const RECT& a, const RECT& b);
  void RedrawBlendedOver(HWND owner);
  void ReshapeAll(Native* n);
  void PaintBackdrop(Native* n, cairo_t* cr);
  static void ApplyStyle(Native* n, DWORD exStyle);

  // Stacking of owned windows (gtk_stacking.cpp, with SetTopmost).
  void Raised(HWND hwnd);
  void ToTop(HWND hwnd);
  void RaiseOwned(HWND owner, int depth);
  bool IsNative(GtkWidget* widget) const;

  // Moves and resizes by a press on the frame where no window manager does them
  // (gtk_frame_drag.cpp).
  void BeginFrameDrag(HWND hwnd, int edge);
  void StartFrameDrag(Native* n, int edge);
  void FollowFrameDrag(const GdkEventMotion* e);
  void EndFrameDrag();
  bool FrameDragging() const { return frameDrag_.hwnd != nullptr; }
  static gboolean OnGrabBroken(GtkWidget*, GdkEventGrabBroken* e, Native* n);

  // GDK events (gtk_events.cpp).
  static gboolean OnQueueReadable(gint fd, GIOCondition, gpointer);
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, Native* n);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, Native* n);
  static gboolean OnButton(GtkWidget* w, GdkEventButton* e, Native* n);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, Native* n);
  static wchar_t ControlChar(guint keyval, guint state);
  static gboolean OnKey(GtkWidget*, GdkEventKey* e, Native* n);
  static void OnCommit(GtkIMContext*, const gchar* text, Native* n);
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* e, Native* n);
  static gboolean OnFocus(GtkWidget*, GdkEventFocus* e, Native* n);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, Native* n);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, Native* n);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, Native* n);
  static void OnRealize(GtkWidget* w, Native* n);

  DWORD thread_;
  std::unordered_map<HWND, Native*> natives_;  // the GTK thread only
  std::vector<HWND> stacking_;                 // natives in the order they came up, bottom first
  std::unordered_map<uintptr_t, GdkCursor*> cursors_;
  guint watch_ = 0;
  int watchedFd_ = -1;
  // The move (edge 0) or resize (WMSZ_*) the driver carries out on its own grab.
  struct FrameDrag {
    HWND hwnd = nullptr;
    int edge = 0;
    guint button = 0;
    POINT start{};  // where the button went down, on the screen
    RECT rect{};    // the window then
  } frameDrag_;
};

// Set once on the UI thread; message boxes of other threads read it.
extern std::atomic<GtkDriver*> g_gtk;
