// Helpers shared by the stock controls.
#pragma once

#include <pugixml.hpp>

#include <string>

#include "soui/SApp.h"
#include "soui/SWnd.h"

namespace SOUI {
namespace ctl {

inline SApplication* App() { return SApplication::getSingletonPtr(); }
inline int Width(const RECT& rc) { return rc.right - rc.left; }
inline int Height(const RECT& rc) { return rc.bottom - rc.top; }
inline bool PtIn(const RECT& rc, POINT pt) { return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom; }
RECT Deflate(const RECT& rc, const RECT& by);
// Text in a font (null: the target's) and colour; the target's font and colour are restored.
void DrawTextIn(IRenderTarget* rt, IFont* font, COLORREF color, LPCWSTR text, int len, RECT rc, UINT format);
// A one-pixel frame inside rc.
void DrawBorder(IRenderTarget* rt, const RECT& rc, COLORREF cr);

// A skin from the pool, or null (also for an empty name).
ISkinObj* SkinByName(LPCWSTR name, int scale = 100);
// A skin attribute: slot takes the named skin (null for an empty name);
// E_FAIL, with the slot emptied, when the pool has no skin of that name.
HRESULT SetSkinByName(ISkinObj*& slot, LPCWSTR name, int scale);
// A layout string: "@string/x" resolved.
std::wstring ResolveString(LPCWSTR value);
bool ResolveColor(LPCWSTR value, COLORREF& cr);
std::wstring Utf8(const char* text);
std::string WideToUtf8Text(LPCWSTR text);

// Measures text the way a window draws it (font null: the default font).
SIZE MeasureWndText(IFont* font, LPCWSTR text, int len, UINT format, int widthHint);

// Element text ("<text>hello</text>") trimmed, through the string table.
std::wstring NodeText(pugi::xml_node node);
// Gives the window its element's text when no "text" attribute gave one.
void TakeNodeText(SWindow* wnd, pugi::xml_node node);

}  // namespace ctl
}  // namespace SOUI
