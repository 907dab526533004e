// Top-level windows: finding, raising, hiding and their texts; moving a
// rectangle inside another; measuring a text as a toolkit window draws it.
// Calls on an absent window give an empty text, a null handle or false.
#pragma once

#include <string>

#include "win32/types.h"

namespace SOUI {
class SWindow;
}

// An empty class name or title matches any.
HWND FindWindowByText(const std::wstring& className, const std::wstring& title);
// Looks every 100 ms until found or timeoutMs have passed since the first
// look (timeout 0 looks once); null when none was found.
HWND FindWindowTimeout(const std::wstring& className, const std::wstring& title, DWORD timeoutMs);
// FindWindowTimeout, then BringWindowToFront; false when none was found.
bool FindAndRaiseWindow(const std::wstring& className, const std::wstring& title, DWORD timeoutMs);
// Shows and restores the window and makes it the foreground window; nonzero on success.
BOOL BringWindowToFront(HWND hwnd);
// BringWindowToFront, then the top of the Z order.
void RaiseWindowToTop(HWND hwnd);
void MinimizeAndHide(HWND hwnd);

// At most 259 characters (a 260-character buffer); the narrow forms are in
// the ANSI code page.
std::wstring GetWindowTextString(HWND hwnd);
std::string GetWindowTextStringA(HWND hwnd);
std::wstring GetWindowClassString(HWND hwnd);
std::string GetWindowClassStringA(HWND hwnd);

// The size of text in the window's font, as the window would draw it. With
// splitLines each line-feed-separated line is measured on its own: the
// widest width and the sum of the heights. (0, 0) for empty text or no window.
SIZE MeasureMultiLineText(const std::wstring& text, bool splitLines, SOUI::SWindow* window);

// Shifts rc (keeping its size) so that it lies inside bound; false when either
// is absent or rc is wider or taller than bound.
bool MoveRectInside(RECT* rc, const RECT* bound);
