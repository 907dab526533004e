// File-system paths: separators, pieces, well-known folders, tests, folders,
// small file readers and writers, copy, move and delete. Paths are wide texts;
// the separator is '/'. Fixed buffers hold MAX_PATH characters; a path that
// does not fit makes the call fail instead of being cut.
#pragma once

#include <cstdint>
#include <string>

// Separators and comparison forms. '/' is the only separator, so normalising
// changes nothing (a backslash is part of a name); kept for the callers' sake.
bool PathNormalize(std::wstring& path);
std::wstring PathRemoveTrailingSlash(std::wstring& path);
void PathAddTrailingSlash(std::wstring& path);
void PathAddTrailingSeparator(std::wstring& path);
void PathToCompareForm(std::wstring& path);
std::wstring PathToLower(const std::wstring& path);
bool PathIsSame(const std::wstring& a, const std::wstring& b);

// Pieces. For /work/pics/a.png: drive "/", folder "work/pics/", name "a",
// extension ".png", lastFolder "pics", driveFolder "/work/pics/".
bool PathSplit(const std::wstring& path, std::wstring& drive, std::wstring& folder, std::wstring& name,
               std::wstring& extension, std::wstring& lastFolder, std::wstring& driveFolder);
std::wstring PathGetFileName(const std::wstring& path);
std::wstring PathGetExtension(const std::wstring& path);
std::wstring PathChangeExtension(const std::wstring& path, const std::wstring& extension);
std::wstring PathGetFolder(const std::wstring& path);
std::wstring GetParentFolder(const std::wstring& path);
bool PathGetParentWithSep(const std::wstring& path, std::wstring& parent);
bool PathGetLastComponent(const std::wstring& path, std::wstring& name);
// Operation 0 puts text before the stem, 1 after it, 2 on both sides. The
// result is absolute, with '/'. Failures leave "PathAppendName->" and the reason.
bool PathAppendName(int operation, const std::wstring& text, const std::wstring& path, std::wstring& result);

// Well-known folders; folder texts end in '/'.
bool PathGetFull(const std::wstring& path, std::wstring& full);  // false for an empty result too
bool PathGetModuleFile(std::wstring& path);
bool PathGetModuleDir(std::wstring& folder);
bool PathGetCurrentDir(std::wstring& folder);
bool PathGetSystemDir(std::wstring& folder);
std::wstring PathGetLocalAppDataDir();
std::wstring PathGetTempDir();

// Tests.
bool PathIsExist(const std::wstring& path);
bool PathIsDirectory(const std::wstring& path);
// A regular file (or a link to one): no folder, pipe, device or socket.
bool PathIsPlainFile(const std::wstring& path);
bool PathIsReadOnly(const std::wstring& path);
// Opens for reading and writing and takes an exclusive lock without waiting
// (Linux has no sharing modes: the lock stands for "no sharing").
bool PathCanOpenExclusive(const std::wstring& path);
// Low 32 bits of a regular file's size; -1 for anything else or on failure.
// Looks without opening (a pipe is never opened).
int32_t GetFileSizeByPath(const std::wstring& path);

// Folders. Walks never follow links to folders.
bool CreateDirectoryRecursive(const std::wstring& path);
int CreateDirectoryTree(const std::wstring& path);
int CreateDirectoryTree(const std::string& path);  // ANSI text
int CreateFileFolder(const std::wstring& path);
int CreateDirectoryShell(const std::wstring& folder);
bool EmptyDirectory(const std::wstring& folder, bool removeSubfolders);  // false for an empty text
bool DeleteDirectory(const std::wstring& folder, bool removeSubfolders);

// Files.
bool WriteDataToFile(const void* data, uint64_t bytes, const std::wstring& path);
bool ReadUnicodeFile(std::wstring& text, const std::wstring& path);  // UTF-16 LE bytes
// GBK (code page 936) text; the process locale is left alone.
bool ReadTextFile(std::wstring& text, const std::wstring& path);
// The text as UTF-16 code units, without terminator; false when the file or
// the text does not fit the capacity (in bytes).
bool ReadTextFileToBuffer(void* buffer, const std::wstring& path, uint64_t capacity);
// renameOnCollision: an existing target keeps its place and the item gets a
// free name "<stem> (N)<ext>". Folders are copied, moved and deleted whole,
// never into their own tree; links are copied and deleted as links, however
// their path ends ("link/" deletes the link, not the folder's contents).
bool FileMove(const std::wstring& from, const std::wstring& to, bool renameOnCollision);
bool FileCopy(const std::wstring& from, const std::wstring& to, bool renameOnCollision);
bool FileDelete(const std::wstring& path);
