// MD5 digests as hexadecimal text.
#pragma once

#include <string>

// Digest of the bytes up to the first zero byte.
std::string GetStringMd5(const std::string& text, bool lowerCase);
// The text is taken to the ANSI code page first.
std::wstring GetWideStringMd5(const std::wstring& text, bool lowerCase);
// Lower case; 32 zeros when the file cannot be read.
std::wstring GetFileMd5(const std::wstring& path);
// True only when both files exist, both can be read, and their digests match.
bool CompareFileMd5(const std::wstring& a, const std::wstring& b);
