// The library's own file and folder pickers and its recursive folder walk.
// Chosen paths are appended to the toolkit's array.
#pragma once

#include "soui/SArray.h"
#include "soui/SString.h"
#include "win32/file_dialog.h"
#include "win32/types.h"

using SStringWList = SOUI::SArray<SOUI::SStringW>;

// A file as it is; a folder: every file below it, where the listing meets it
// (links to folders are added, not walked).
void AddPathRecursive(const SOUI::SStringW& path, SStringWList& list);
// The multi-select open-file dialog; a caller's record replaces the built-in one.
void PickFiles(SStringWList& list, HWND owner, OPENFILENAMEW* callerRecord = nullptr);
// The folder dialog, several folders; every file below each chosen folder.
HRESULT PickFoldersRecursive(SStringWList& list, HWND owner);
// The folder dialog, one folder; `folder` is unchanged unless one is chosen.
HRESULT PickFolder(SOUI::SStringW& folder, HWND owner);
