// Picture extensions the converter front end picks from a folder and accepts
// as an output format.
#pragma once

#include <map>
#include <string>

// Upper-case extension without the dot -> supported. Filled before main runs,
// read-only afterwards. "JP2" is listed but not supported.
extern const std::map<std::string, bool> SupportedFormats;

// Narrow extension, with or without its leading dot, any case.
bool IsSupportedExtension(std::string extension);
// Wide twin: the extension is taken to the ANSI code page first.
bool IsSupportedExtension(std::wstring extension);
