// Drawing on a window with cairo: the cairo context behind a device context
// from BeginPaint or GetDC. It belongs to the device context; do not destroy it.
#pragma once

#include <cairo.h>

#include "win32/windowing.h"

inline cairo_t* GetWindowCairo(HDC hdc) { return static_cast<cairo_t*>(Win32DcCairo(hdc)); }
