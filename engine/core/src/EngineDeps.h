// What the engine uses from the layers below.
#pragma once

#include <string>

#include "foundation/FileNames.h"
#include "foundation/MainWnd.h"
#include "foundation/ProgramPaths.h"
#include "foundation/StringConvert.h"
#include "foundation/TextConvert.h"
#include "foundation/ValueText.h"
#include "soui/IBitmap.h"
#include "soui/SString.h"
#include "win32/windows.h"

// Posts to the main window's handle; false when there is none.
bool PostMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam);
