// Tests only: switches of the rendering and of the stock controls. Product
// code may not include this header, only the module's own sources that define
// these (see cmake/LayerCheck.cmake).
#pragma once

#include <functional>
#include <string>

namespace SOUI {

// ---- rendering (soui/IRender.h)
// For tests that look for the texts of a rendering: while hidden, render
// targets lay out and measure text as always but put no glyph on the target.
// The program never hides text.
void SetRenderTextHidden(bool hidden);

// ---- clipboard of the stock controls (soui/controls/SEdit.h)
// Installs a writer in place of the window system's clipboard; an empty
// function restores it. The last text copied is kept either way.
using ClipboardWriter = std::function<void(const std::wstring&)>;
void SetClipboardWriter(ClipboardWriter writer);
std::wstring GetLastClipboardText();

}  // namespace SOUI
