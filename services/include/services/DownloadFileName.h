// The local name and path of a downloaded file. A name from the server's
// Content-Disposition header or from the address is a single file name,
// never a path: only the last path element is kept, "", "." and ".." are
// refused, and control characters, line and paragraph separators, text
// direction controls and a leading dot (a hidden file) are replaced by "_".
// A name longer than kMaxDownloadNameBytes in UTF-8 is shortened at a
// character boundary, keeping its extension.
#pragma once

#include <cstddef>
#include <string>

// The longest name taken from a server, in UTF-8 bytes: a file name has at
// most 255, and the partial file's ".part" and a "(n)" that makes the name
// unique must still fit.
constexpr size_t kMaxDownloadNameBytes = 255 - 5 - 12;

// The filename of the first Content-Disposition line of the raw header
// text (header name in any case), as UTF-8, without quotation marks or a
// trailing ";"; empty when there is none or it is refused.
std::wstring FileNameFromDisposition(const std::string& headers);
// The last path element of the decoded address; empty for an address of
// 260 characters or more, or a refused name.
std::wstring FileNameFromUrl(const std::string& url);

// The absolute form of a local path, of any length; false when it cannot be
// made (a relative path while the current folder is gone).
bool FullLocalPath(const std::wstring& path, std::wstring& full);
// The path itself when neither it nor its partial file (path + partSuffix)
// exists, else the first such free one of <stem>(0).<ext>, (1), ..., as the
// program's output names are numbered. Only chooses a name.
std::wstring UniqueDownloadPath(const std::wstring& path, const std::wstring& partSuffix);
