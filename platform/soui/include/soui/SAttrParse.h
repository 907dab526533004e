// Parsing of attribute values shared by windows, skins and the UI definition.
#pragma once

#include <string>

#include "win32/types.h"

namespace SOUI {

// Colours carry alpha in the high byte; CR_INVALID means "no colour".
#define RGBA(r, g, b, a) ((COLORREF)(RGB(r, g, b) | ((DWORD)(BYTE)(a) << 24)))
#define CR_INVALID 0x00FFFFFF
#define GetAValue(cr) ((BYTE)((cr) >> 24))
#define GetRValue(cr) ((BYTE)(cr))
#define GetGValue(cr) ((BYTE)((cr) >> 8))
#define GetBValue(cr) ((BYTE)((cr) >> 16))

bool EqualNoCase(LPCWSTR a, LPCWSTR b);
std::wstring ToLower(LPCWSTR text);
std::wstring Trim(const std::wstring& text);

// Decimal or 0x-prefixed hexadecimal; leading text that is no number gives 0.
int ParseInt(LPCWSTR value);
// "0" and "false" (any case) are false; anything else is true.
bool ParseBool(LPCWSTR value);
// "#RGB", "#RRGGBB", "#RRGGBBAA", "rgb(r,g,b)", "rgba(r,g,b,a)"; false when unreadable.
bool ParseColor(LPCWSTR value, COLORREF& color);
// Up to count comma-separated integers; returns how many were read.
int ParseIntList(LPCWSTR value, int* out, int count);
// "l,t,r,b"; a single number sets all four edges.
RECT ParseRectEdges(LPCWSTR value);

}  // namespace SOUI
