// The picture library subset: include this one header.
#pragma once

#include "gdiplus/GdiplusBrush.h"
#include "gdiplus/GdiplusGraphics.h"
#include "gdiplus/GdiplusImage.h"
#include "gdiplus/GdiplusTypes.h"
#include "gdiplus/GlobalStream.h"
