// Messages from the engine's workers to the main window, and the path copies
// some of them carry.
#pragma once

#include "soui/SString.h"
#include "win32/types.h"

#define WM_IMG_LOADED 0x495      // wParam path copy, lParam 1 read / 0 not
#define WM_SHOW_TIP 0x496        // wParam text owned by the sender, lParam 0
#define WM_EVENT_DONE 0x497      // wParam count (batch), lParam 0 load / 2 batch / 3 cleared
#define WM_BATCH_PROGRESS 0x498  // wParam index of the picture just handled
#define WM_BATCH_STOP 0x49C      // from the wait overlay: stop the batch
#define WM_SIZE_LIMIT_TIP 0x49D  // posted: an enlarged size exceeds the limit
#define WM_ITEM_RESULT 0x49E     // wParam path copy, lParam 1 converted / 0 not
#define WM_ERROR_LOG 0x49F       // wParam path copy, lParam 1 size limit / 0 failed

// Smallest path copy; longer paths get room for their full length, so a long
// Linux path is neither cut nor overrun.
constexpr int kPathCopyMinChars = 260;

// A zero-terminated heap copy of the path for one message. It belongs to the
// message: the handler frees it with FreePathCopy (an array delete).
wchar_t* NewPathCopy(const SOUI::SStringW& path);
void FreePathCopy(wchar_t* copy);

// Sends msg with a fresh copy of the path to the main window; when there is
// no main window the copy is freed here. Returns whether it was sent.
bool SendPathMessage(UINT msg, const SOUI::SStringW& path, LPARAM lParam);

// Posts to the main window's handle; false when there is none.
bool PostMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam);
