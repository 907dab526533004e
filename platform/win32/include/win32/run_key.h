// The per-user autostart value, in its nearest Linux meaning:
// $XDG_CONFIG_HOME/autostart/<name>.desktop.
#pragma once

#include "win32/types.h"

// The registry exists only as far as the per-user Run key.
typedef struct HKEY__* HKEY;
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001)
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_SZ 1
// Only L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run" opens.
LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, DWORD access, HKEY* result);
LONG RegCloseKey(HKEY key);
// The value is the entry's command (Exec line) as the bytes of its WCHARs, without terminator.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// REG_SZ data of `size` bytes (WCHARs, as wide as wchar_t) becomes the entry's command.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
