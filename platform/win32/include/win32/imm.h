// The input-method context of a window: where the candidate list and the
// composition go. The layer keeps the forms a window sets (an input method of
// the window system may read them); it composes nothing itself.
#pragma once

#include "win32/types.h"

struct HIMC__;
typedef HIMC__* HIMC;

#define CFS_DEFAULT 0x0000
#define CFS_RECT 0x0001
#define CFS_POINT 0x0002
#define CFS_FORCE_POSITION 0x0020
#define CFS_CANDIDATEPOS 0x0040
#define CFS_EXCLUDE 0x0080

struct CANDIDATEFORM {
  DWORD dwIndex;
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
};

struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
};

// The window's context (null for a null window); give it back with ImmReleaseContext.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form);
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
// What was set last for candidate list form->dwIndex; FALSE when nothing was.
BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM* form);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
