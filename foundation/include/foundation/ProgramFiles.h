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
uint32_t GetFileSizeByFind(const SOUI::SStringW& path);
uint64_t GetDiskFreeBytes(const SOUI::SStringW& folder);
// Copies the source beside the target, puts the copy in the target's place in
// one step, then deletes the source. False, with source and target as they
// were, when any step before the last fails.
bool MoveFileReplace(const SOUI::SStringW& source, const SOUI::SStringW& target);
bool CreateDirWithParent(const SOUI::SStringW& folder);
SOUI::SStringW MakeUniqueAudioPath(const SOUI::SStringW& path, bool useSuffix);
