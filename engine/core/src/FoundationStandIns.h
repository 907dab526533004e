// Temporary: the foundation's paths, texts and main-window send, until the
// foundation library lands.
#pragma once

#include <cstdint>
#include <string>

#include "soui/SString.h"
#include "win32/windows.h"

SOUI::SStringW GetDataDir();
SOUI::SStringW GetDataTempDir();
SOUI::SStringW GetPreviewDir();
SOUI::SStringW GetArtModelDir();
SOUI::SStringW GetAppExePath();
SOUI::SStringW GetNextIdText();
// Writes the size with two decimals and a unit from B to GB. It returns true only for sizes of 2
// MB and over.
bool FormatFileSize(SOUI::SStringW& out, int64_t size);
bool DeleteFilesInDir(const SOUI::SStringW& folder);
// Returns the path unchanged when no file exists there. Otherwise it appends _convert (with
// useSuffix) and then a number in brackets.
SOUI::SStringW MakeUniqueFilePath(const SOUI::SStringW& path, bool useSuffix);
void SetMainWndHandle(HWND hwnd);
HWND GetMainWndHandle();
// True whenever a main window handle has been set.
bool SendMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam);
std::string SStringW2Utf8(const SOUI::SStringW& text);
std::wstring Utf82Unicode(const std::string& source);
bool PostMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam);
