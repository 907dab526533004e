// Pieces of the GTK driver shared by its sources.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "win32/codepage.h"
#include "win32/driver.h"
#include "win32/text_convert.h"

// True when the GTK driver is installed and the caller is its thread.
bool GtkDriverActiveHere();
// Shows a GTK dialog and serves our message loop (and GTK's) until it answers.
// The parent is disabled meanwhile, as with any modal window. Returns the response.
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
// Installs the GTK message box behind MessageBoxW.
void InstallGtkMessageBox();
