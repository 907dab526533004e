// Known folders over the XDG base and user directories.
//   local application data  $XDG_DATA_HOME, else $HOME/.local/share
//   Downloads               XDG_DOWNLOAD_DIR of user-dirs.dirs, else ~/Downloads
// Without a usable home the folder is unavailable (never the root).
#pragma once

#include "win32/types.h"

typedef GUID KNOWNFOLDERID;
typedef const KNOWNFOLDERID& REFKNOWNFOLDERID;

extern const KNOWNFOLDERID FOLDERID_LocalAppData;
extern const KNOWNFOLDERID FOLDERID_RoamingAppData;
extern const KNOWNFOLDERID FOLDERID_Downloads;
extern const KNOWNFOLDERID FOLDERID_Desktop;
extern const KNOWNFOLDERID FOLDERID_Documents;
extern const KNOWNFOLDERID FOLDERID_Pictures;
extern const KNOWNFOLDERID FOLDERID_Videos;
extern const KNOWNFOLDERID FOLDERID_Fonts;

#define KF_FLAG_DEFAULT 0x00000000
#define KF_FLAG_CREATE 0x00008000

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_FLAG_CREATE 0x8000

// *path receives memory to release with CoTaskMemFree (null on failure).
HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path);

void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* memory);

// path: MAX_PATH characters.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);

// Item lists stand for folder paths only; release with CoTaskMemFree or ILFree.
struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, LPITEMIDLIST* list);
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
void ILFree(LPITEMIDLIST list);
