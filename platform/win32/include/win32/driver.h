// The native-window driver: what puts top-level windows on a screen.
//
// The window layer (win32/messages.h, win32/windowing.h) keeps all window state
// and the message queues. A driver mirrors top-level windows (not children, not
// message-only windows) on a native system and feeds input back as messages:
//
//   layer -> driver   the IWin32Driver calls below: a window was created,
//                     destroyed, shown, moved, retitled ...; BeginPaint/EndPaint
//                     hand out and take back a cairo context on the window's
//                     surface (premultiplied BGRA, cairo ARGB32).
//   driver -> layer   the Win32Driver* functions: mouse, keys, characters,
//                     close, moves by the window manager, activation, dropped
//                     files. They post or send the Windows messages.
//
// Waiting. Each thread's queue has an eventfd that becomes readable whenever a
// message is posted or sent to the thread. A thread with nothing to retrieve
// waits on that fd with poll(); the driver's own thread (the one that called
// Win32UseDriver, the UI thread) waits through IWin32Driver::Wait instead, which
// for GTK adds the fd to the main context and runs one g_main_context_iteration,
// so GTK's events and our queue are served as one loop. GTK callbacks only post
// (or, for painting, send on the same thread), so they never block.
//
// Threads. The layer calls the driver on the thread that owns the window:
// ShowWindow, SetWindowPos, EnableWindow, SetForegroundWindow and UpdateWindow
// called from another thread run on the owner as a sent message would. The GTK
// driver ignores what still reaches it from other threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/ole.h"
#include "win32/windowing.h"

struct Win32WindowInfo {
  HWND hwnd;
  RECT rect;  // screen coordinates
  DWORD style;
  DWORD exStyle;
  HWND owner;  // top-level owner, or null
  std::wstring title;
};

struct Win32Monitor {
  RECT rcMonitor;
  RECT rcWork;
  bool primary;
};

// A window icon: premultiplied ARGB32 pixels (cairo's layout), rows of width.
struct Win32IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// An icon of the notification area as the driver shows it.
struct Win32NotifyIcon {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;  // 0: clicks are not reported
  bool hasImage = false;
  Win32IconImage image;
  std::wstring tip;
};

class IWin32Driver {
 public:
  virtual ~IWin32Driver() = default;

  virtual void CreateWindow(const Win32WindowInfo& info) {}
  virtual void DestroyWindow(HWND hwnd) {}
  virtual void ShowWindow(HWND hwnd, bool show, bool activate) {}
  // New screen rectangle; also the first size of the surface after a resize.
  virtual void SetWindowPos(HWND hwnd, const RECT& rect) {}
  // SW_MINIMIZE, SW_MAXIMIZE or SW_RESTORE.
  virtual void SetWindowState(HWND hwnd, int state) {}
  // The smallest and largest size the window system may give the window (what
  // it answers to WM_GETMINMAXINFO); 0 on a side: no limit there.
  virtual void SetSizeLimits(HWND hwnd, SIZE minSize, SIZE maxSize) {}
  virtual void SetTopmost(HWND hwnd, bool topmost) {}
  virtual void EnableWindow(HWND hwnd, bool enable) {}
  virtual void SetWindowText(HWND hwnd, const std::wstring& text) {}
  virtual void SetStyle(HWND hwnd, DWORD style, DWORD exStyle) {}
  virtual void Activate(HWND hwnd) {}
  virtual void SetCapture(HWND hwnd, bool capture) {}
  virtual void AcceptFiles(HWND hwnd, bool accept) {}
  // The toolkit's caption drag: let the window system move the window with the pointer.
  virtual void BeginMoveDrag(HWND hwnd) {}
  // A press on a resize edge (WMSZ_LEFT .. WMSZ_BOTTOMRIGHT): the window system
  // resizes the window with the pointer and reports the sizes through Win32DriverMoved.
  virtual void BeginResizeDrag(HWND hwnd, int edge) {}
  // ICON_BIG or ICON_SMALL changed; null when the window has none of that kind now.
  virtual void SetIcon(HWND hwnd, int kind, const Win32IconImage* image) {}
  // A system cursor (IDC_* number) over the window; null hides the cursor.
  virtual void SetCursor(HWND hwnd, HCURSOR cursor) {}

  // A cairo_t* (owned by the caller until EndPaint) on the surface of top-level
  // `top`, translated so that `origin` (in top's coordinates) is (0,0) and
  // clipped to `clip` (in top's coordinates). Null when the window has no surface.
  virtual void* BeginPaint(HWND top, POINT origin, const RECT& clip) { return nullptr; }
  // Releases the context and shows the painted area.
  virtual void EndPaint(HWND top, void* cairo, const RECT& clip) {}

  virtual bool GetCursorPos(POINT* pt) { return false; }
  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON held now; false when the driver cannot tell.
  virtual bool GetPointerButtons(WPARAM* keys) { return false; }
  // The notification area: NIM_ADD, NIM_MODIFY or NIM_DELETE of the icon keyed by
  // (hwnd, id), as the layer holds it after the change. False when it failed.
  virtual bool NotifyIcon(DWORD message, const Win32NotifyIcon& icon) { return true; }
  // Empty: the layer uses one 1920x1080 monitor.
  virtual std::vector<Win32Monitor> GetMonitors() { return {}; }
  // Logical pixels per inch of the screen: 96 at a scale of 1.
  virtual int GetScreenDpi() { return 96; }
  // Puts text on the desktop's clipboard (called on the driver's thread).
  virtual void SetClipboardText(const std::wstring& text) {}

  // Called on the driver's thread when its queue is empty: returns when `fd` is
  // readable, when `timeoutMs` (-1: none) has passed, or after other events.
  virtual void Wait(int fd, int timeoutMs);
};

// Installs the driver for top-level windows created from now on; the calling
// thread becomes the driver's thread. Null removes it. Returns the previous one.
IWin32Driver* Win32UseDriver(IWin32Driver* driver);
IWin32Driver* Win32CurrentDriver();

// Text for the desktop's clipboard, handed to the driver; false without one or
// off the driver's thread.
bool Win32SetClipboardText(const std::wstring& text);

// ---- Driver -> layer ----------------------------------------------------------

// Mouse message (WM_MOUSEMOVE, WM_xBUTTONDOWN/UP/DBLCLK, WM_MOUSEWHEEL) at a point
// in `hwnd`'s client coordinates; capture, double-click class styles, disabled
// windows and leave and hover tracking are applied here. `wheelDelta` only for
// wheels. Without capture the window hit-tests the input when it retrieves it
// (WM_NCHITTEST, then WM_SETCURSOR); outside HTCLIENT it arrives as WM_NC*.
void Win32DriverMouse(HWND hwnd, UINT msg, POINT clientPt, WPARAM keys, int wheelDelta);
// The pointer left the native window.
void Win32DriverMouseLeave(HWND hwnd);
// WM_KEYDOWN/UP or WM_SYSKEYDOWN/UP for the focus window inside `hwnd`; `ch` is
// what TranslateMessage makes of a key-down (0: nothing).
void Win32DriverKey(HWND hwnd, UINT msg, UINT vk, wchar_t ch);
// Text from an input method: WM_CHAR for each character, to the focus window.
void Win32DriverText(HWND hwnd, const std::wstring& text);
// The user asked to close the window: WM_SYSCOMMAND SC_CLOSE is posted.
void Win32DriverClose(HWND hwnd);
// The monitors or their work areas changed: every top-level window gets
// WM_DISPLAYCHANGE (posted; wParam 32 bits per pixel, lParam the primary
// monitor's width and height).
void Win32DriverDisplayChanged();
// The window system moved or resized the window (screen coordinates). The
// window takes the rectangle as it is, limits or not: it is what the screen shows.
void Win32DriverMoved(HWND hwnd, const RECT& rect);
// The window system minimised, maximised or restored it (SW_MINIMIZE, SW_MAXIMIZE, SW_RESTORE).
void Win32DriverState(HWND hwnd, int state);
// The native window gained or lost the keyboard focus.
void Win32DriverActivated(HWND hwnd, bool active);
// Paint the pending update area now (the native system is about to show the surface).
void Win32DriverPaint(HWND hwnd);
// Files dragged over / dropped on the window (points in client coordinates). Drops go
// to the registered IDropTarget (the files as a data object), else as WM_DROPFILES to a
// window that accepts files. The answer is the DROPEFFECT the target chose.
DWORD Win32DriverDragEnter(HWND hwnd, const std::vector<std::wstring>& paths, POINT clientPt, DWORD keys);
DWORD Win32DriverDragOver(HWND hwnd, POINT clientPt, DWORD keys);
void Win32DriverDragLeave(HWND hwnd);
DWORD Win32DriverDrop(HWND hwnd, const std::vector<std::wstring>& paths, POINT clientPt, DWORD keys);
// A click on a notification icon: WM_LBUTTONDOWN or WM_RBUTTONDOWN, posted to the
// icon's window as its callback message (wParam the id, lParam the mouse message).
void Win32DriverNotifyIconClick(HWND hwnd, UINT id, UINT mouseMsg);
// The notification area came back (its manager restarted): every icon is gone,
// and each window that had one gets the registered "TaskbarCreated" message.
void Win32DriverTrayCreated();
// Class style of a window (for CS_DBLCLKS decisions in drivers).
UINT Win32ClassStyle(HWND hwnd);
