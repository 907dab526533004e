// Pieces of the GTK driver shared by its sources.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "win32/codepage.h"
#include "win32/driver.h"
#include "win32/text_convert.h"

// True when the GTK driver is installed and the caller is its thread.
bool GtkDriverActiveHere();
// Shows a GTK dialog and serves our message loop (and GTK's) until it answers.
// The parent is disabled meanwhile, as with any modal window. Returns the response
// (GTK_RESPONSE_NONE when something else destroys the dialog); the caller holds
// a reference to the dialog until it destroys it.
int RunGtkModal(GtkWidget* dialog, HWND parent);
// Virtual-key code of a GDK key value (0 when there is none).
UINT GdkKeyvalToVk(guint keyval);
// GTK's texts are UTF-8.
inline std::string WideToUtf8(const std::wstring& text) { return WideToCodePage(CP_UTF8, text); }
inline std::wstring Utf8ToWide(const char* text) { return text ? CodePageToWide(CP_UTF8, text) : std::wstring(); }
// A GDK pixbuf (straight RGBA) from premultiplied ARGB32 pixels; null when it cannot be made.
GdkPixbuf* PixbufOf(const Win32IconImage& image);
// Shows, changes or removes a notification icon as a GTK status icon.
bool GtkTrayNotifyIcon(DWORD message, const Win32NotifyIcon& icon);
// True when the window manager moves and resizes windows for a press on their
// frame (on X: it offers _NET_WM_MOVERESIZE); otherwise the driver does.
bool GtkWindowManagerMovesWindows(GtkWidget* widget);
// Installs the GTK message box behind MessageBoxW and the GTK file chooser
// behind the window layer's chooser.
void InstallGtkDialogs();

// Files dragged over one window. The paths are fetched on the first motion,
// so that the window's drop target sees them on enter.
struct GtkFileDrop {
  HWND hwnd = nullptr;
  bool haveData = false;
  bool dropping = false;
  POINT point{};
  std::vector<std::wstring> paths;
  guint leaveIdle = 0;
};
// Makes the widget a drop destination for files, reporting to drop's window.
void ConnectFileDrop(GtkWidget* widget, GtkFileDrop* drop);
// Before the widget goes: its drop handlers and a pending leave are removed.
void DisconnectFileDrop(GtkWidget* widget, GtkFileDrop* drop);

// Layered windows without a compositor (see gtk_blend.cpp).
// True when the driver blends the window itself: layered, but no RGBA visual.
bool BlendsWithoutCompositor(DWORD exStyle, bool rgbaVisual);
// The pixels of the surface within clip that have any alpha, as a region.
cairo_region_t* OpaqueRegion(cairo_surface_t* surface, const RECT& clip);
// Paints the backdrop a translucent window blends with: below (its owner's
// pixels, at offset from the window) where given, the plain backdrop elsewhere.
void PaintBlendBackdrop(cairo_t* cr, cairo_surface_t* below, POINT offset);
