// The program's folders and files: its own folder, shell folders, fonts, log
// files, disk space, replacing moves, folders with their parent.
#pragma once

#include <cstdint>
#include <string>

#include "soui/SString.h"
#include "win32/types.h"

// The executable's folder without trailing separator (empty when its path
// does not fit MAX_PATH characters).
wchar_t* GetAppDirToBuffer(wchar_t (&buffer)[MAX_PATH]);
SOUI::SStringW GetAppDir();
bool SetCurrentDirToAppDir();
void SetCurrentDirToDataDir();  // nothing without a data folder
// The desktop folder; the buffer is unchanged when there is none.
void GetDesktopDir(wchar_t (&buffer)[MAX_PATH]);
SOUI::SStringW GetVideosDir();
SOUI::SStringW GetFontsDir();
SOUI::SStringW GetUiFontPath();
SOUI::SStringW GetAppConfigIniPath();
// <log folder>YYYYMMDDhhmmss.log of the UTC time; empty without a data folder.
SOUI::SStringW MakeLogFilePath();
void WriteLogFile(const std::string& bytes);
// The size of exactly the named regular file (a link counts as what it
// names); 0 for anything else.
uint32_t GetFileSizeByFind(const SOUI::SStringW& path);
uint64_t GetDiskFreeBytes(const SOUI::SStringW& folder);
// Puts the regular file `source` in the target's place in one step: renamed
// on one file system; across file systems copied beside the target, the copy
// renamed over it, then the source deleted. The same file by another name is
// in place already (true, nothing changes). False, with source and target as
// they were, when any step before the last fails.
bool MoveFileReplace(const SOUI::SStringW& source, const SOUI::SStringW& target);
bool CreateDirWithParent(const SOUI::SStringW& folder);
SOUI::SStringW MakeUniqueAudioPath(const SOUI::SStringW& path, bool useSuffix);
