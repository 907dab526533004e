// Device contexts over an off-screen cairo context (a picture in memory rather
// than a window). A module loaded at run time carries its own copy of this
// layer, so these are registered process-wide: a context made in one module
// is recognised by Win32DcCairo in every other.
#pragma once

#include "win32/types.h"

// A new device context whose drawing goes to `cairo` (a cairo_t*, which the
// caller keeps alive until DeleteSurfaceDC); null when `cairo` is null.
HDC CreateSurfaceDC(void* cairo);
// Forgets a context made by CreateSurfaceDC; FALSE for any other handle.
BOOL DeleteSurfaceDC(HDC hdc);
// The cairo_t* of a context made by CreateSurfaceDC, else null.
void* SurfaceDcCairo(HDC hdc);
