// System message boxes. Without a window system behind them they write one
// line on standard error and answer with the default button. The GTK
// backend plugs a real dialog in through SetMessageBoxImpl; tests answer by
// script (see below), which every question of the program consults first.
#pragma once

#include "win32/types.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8

typedef int (*MessageBoxImpl)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Replaces the implementation (null restores the standard-error one);
// returns the previous one.
MessageBoxImpl SetMessageBoxImpl(MessageBoxImpl impl);
// The standard-error implementation: the default button of `type`.
int MessageBoxToStderr(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---- the question script tests set (SetMessageBoxScript, in
// win32/win32_testing.h); the running program never sets one. While answers
// remain, each question takes the next one without showing anything: a
// system message box here, and the program's own box, whose entry point
// (RunTipDialog) asks TakeScriptedAnswer and keeps its own records while
// MessageBoxScriptIsSet.
// True from a test's first script on.
bool MessageBoxScriptIsSet();
// The next scripted answer, if one remains.
bool TakeScriptedAnswer(int& answer);
