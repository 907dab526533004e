// The notification area: Shell_NotifyIconW adds, changes and removes icons
// keyed by (window, id); the driver shows them (GTK: a status icon each) and
// reports clicks as the icon's callback message posted to its window.
#pragma once

#include "win32/types.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010

struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  UINT uTimeout;
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  BYTE guidItem[16];
  HICON hBalloonIcon;
};
typedef NOTIFYICONDATAW* PNOTIFYICONDATAW;

// The record's real size, which cbSize must hold.
constexpr DWORD kNotifyIconDataSize = sizeof(NOTIFYICONDATAW);

// NIM_ADD fails for a window that does not exist or an icon already added;
// NIM_MODIFY and NIM_DELETE for one that is not there. Only the fields the
// flags name are taken; the icon's pixels are copied, so the caller may
// destroy its icon afterwards.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
