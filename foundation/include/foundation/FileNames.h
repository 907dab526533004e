// Pieces of a path, unique output names and emptying a working folder.
// The separator is '/'.
#pragma once

#include "soui/SString.h"

// Up to and including the last separator; empty when there is none.
SOUI::SStringW GetFileDir(const SOUI::SStringW& path);
// The name after the last separator, cut before its last '.'.
SOUI::SStringW GetFileBaseName(const SOUI::SStringW& path);
// After the last '.' of the name (a dot in a folder name does not count);
// empty when the name has none.
SOUI::SStringW GetFileExt(const SOUI::SStringW& path);

// The path itself when nothing exists there, else the first free one of
// <stem><suffix>.<ext>, <stem><suffix>(0).<ext>, (1), ... where suffix is
// "_convert" when useSuffix. Only chooses a name; creates nothing. A name
// longer than the file system takes (255 bytes) loses the end of its stem,
// whole characters, before it is tried; the suffix and extension stay.
SOUI::SStringW MakeUniqueFilePath(const SOUI::SStringW& path, bool useSuffix);
// The same with any suffix and without the lock (the caller serialises).
SOUI::SStringW MakeUniqueFilePathWithSuffix(const SOUI::SStringW& path, const SOUI::SStringW& suffix);

// Deletes the plain files directly inside `folder` (given with its trailing
// separator); sub-folders and links to folders stay. A text without that
// separator, or an empty one, deletes nothing. Always true.
bool DeleteFilesInDir(const SOUI::SStringW& folder);
