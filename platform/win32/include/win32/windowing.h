// Window state beyond the window itself (activation, focus, capture, painting,
// mouse tracking, cursors, icons), monitors and dropped files; with it come the
// window, class and placement headers. The state lives here; a native-window
// driver (win32/driver.h) mirrors it on screen.
#pragma once

#include <string>
#include <vector>

#include "win32/messages.h"
#include "win32/placement.h"
#include "win32/window.h"

// ---- Activation, focus and capture -----------------------------------------

BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// The window owned by hwnd that was activated last, when it is still shown
// and enabled; else hwnd itself, or, while hwnd is disabled, the newest shown
// and enabled window it owns.
HWND GetLastActivePopup(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- Painting ---------------------------------------------------------------
// The device context of a window gives access to a cairo context on the
// window's surface (win32/cairo_dc.h).

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);  // whole client area; present with ReleaseDC
int ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);
// The cairo_t* behind a device context (null without a native surface).
void* Win32DcCairo(HDC hdc);

// ---- Mouse tracking ---------------------------------------------------------

#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

// TME_LEAVE: WM_MOUSELEAVE is posted once when the pointer leaves the window.
// TME_HOVER: WM_MOUSEHOVER (keys, client point) is posted once when the pointer
// has rested within a few pixels for dwHoverTime ms (HOVER_DEFAULT: 400) over
// the window. Either ends with its message; TME_CANCEL ends the ones named.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);
BOOL GetCursorPos(LPPOINT pt);
// The mouse buttons only (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON): negative while
// the button is down, as the window system reports it (else as the last mouse
// input said); 0 for any other key.
short GetKeyState(int vk);

// ---- Cursors ----------------------------------------------------------------
// The system cursors only; the handle is the cursor's number.

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#endif
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

// Null for anything but a system cursor.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Shows the cursor over the window the pointer is in; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// ---- Icons ------------------------------------------------------------------
// Window icons for WM_SETICON (ICON_BIG or ICON_SMALL): the caller owns the icon
// and destroys it after the window no longer uses it, as on Windows.

// An icon from width x height premultiplied BGRA pixels (rows of width x 4
// bytes, top first); null for an empty size or no pixels.
HICON Win32CreateIconFromPixels(int width, int height, const void* bits);
BOOL DestroyIcon(HICON icon);
// The icon's size; false for a handle that is not a live icon.
BOOL Win32GetIconSize(HICON icon, SIZE* size);

// ---- Monitors and metrics ---------------------------------------------------

#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
typedef MONITORINFO* LPMONITORINFO;

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
// Every monitor in the driver's order (the primary need not be first); the
// procedure returns FALSE to stop. `clip` (screen coordinates) may be null.
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR monitor, HDC hdc, LPRECT rect, LPARAM data);
BOOL EnumDisplayMonitors(HDC hdc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data);

// The screen's logical pixels per inch (96 x the desktop's scale), whatever the
// device context; 0 for other indices.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
int GetDeviceCaps(HDC hdc, int index);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

int GetSystemMetrics(int index);

#define SPI_GETWORKAREA 0x0030
BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);

// ---- Dropped files ----------------------------------------------------------

void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files; a null buffer: the length of file `index`.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT count);
BOOL DragQueryPoint(HDROP drop, LPPOINT pt);
void DragFinish(HDROP drop);
// Builds the handle that WM_DROPFILES carries (the receiver frees it with DragFinish).
HDROP Win32CreateDrop(const std::vector<std::wstring>& paths, POINT clientPt);
