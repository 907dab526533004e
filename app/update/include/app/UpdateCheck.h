// The update check: the latest version the account module reports against
// the running one, the question, and the updater "Varnup.exe" (the program
// folder's Varnup) started with /appfile, /ppid and /verinfo. UI thread only.
#pragma once

#include <string>

#include "win32/types.h"

// True only when the updater was started. manual: the menu's check, which
// also says when the program is up to date; the silent check after start
// says nothing then.
bool CheckForUpdate(HWND parent, bool manual);

// Code-unit order of the version texts (what "newer" means here): > 0 when
// latest is newer than current.
int CompareVersionText(const std::wstring& latest, const std::wstring& current);
