// Text helpers of the converter front end: code-page conversions, file-system
// paths and number formatting that does not depend on the process locale.
#pragma once

#include <filesystem>
#include <string>

// Wide text in the ANSI code page. Never fails: a character the code page
// cannot hold becomes '?'. Used for printed lines and the model-dir default.
std::string ToAnsiLossy(const std::wstring& text) noexcept;
// ANSI code-page text as wide text; bytes that do not decode become '?'.
std::wstring FromAnsi(const std::string& text);

// File names on disk: UTF-8, other bytes kept as the wide escapes of
// NativePathToWide.
std::filesystem::path ToFsPath(const std::wstring& path);
std::wstring FromFsPath(const std::filesystem::path& path);
// The path made absolute against the current directory, links not resolved.
std::wstring AbsolutePath(const std::wstring& path);

// printf-style formatting with "C" numbers, so "%f" always prints a dot.
std::string FormatClassic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whole texts to the process's standard streams, flushed at once so that they
// keep their order with other writers.
void WriteStdout(const std::string& text);
void WriteStderr(const std::string& text);
