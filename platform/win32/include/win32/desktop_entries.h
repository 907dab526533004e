// Shortcuts, in their nearest Linux meaning: a shortcut is a .desktop file.
#pragma once

#include "win32/types.h"

// Writes a .desktop launcher for `target` (an application entry).
BOOL Win32WriteShellLink(LPCWSTR linkPath, LPCWSTR target, LPCWSTR workDir, LPCWSTR arguments,
                         LPCWSTR description, LPCWSTR iconPath, int iconIndex);
