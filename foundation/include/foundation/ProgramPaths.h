// Where the program's files live. Folder texts that end in a separator say
// so below. Every text is empty when there is no local application-data
// folder (no $XDG_DATA_HOME and no home), so callers fail cleanly instead of
// writing below the file-system root. Nothing here creates a folder.
#pragma once

#include "soui/SString.h"

SOUI::SStringW GetLocalAppDataDir();  // no trailing separator
SOUI::SStringW GetDataDir();          // <local>/Lumivex/
SOUI::SStringW GetConfigIniPath();    // <data>config.ini
SOUI::SStringW GetDataTempDir();      // <data>temp/
SOUI::SStringW GetPreviewDir();       // <data>preview/
SOUI::SStringW GetCookieFilePath();   // <data>cookie/cookie.dat
SOUI::SStringW GetLogDir();           // <local>/Lumivex/log/
SOUI::SStringW GetModelsDir();        // <local>/Lumivex/models_rgb
SOUI::SStringW GetArtModelDir();      // <models>/art
SOUI::SStringW GetPhotoModelDir();    // <models>/photo

// The program folder + "/Lumivex.exe": the fixed program path handed to the
// converter front end, whatever the running executable is called.
SOUI::SStringW GetAppExePath();
// The user's Downloads folder as the system gives it; empty when none.
SOUI::SStringW GetDownloadsDir();
