// The local name of a downloaded file, from the server's Content-Disposition
// header or from the address. Both give a single file name, never a path:
// only the last path element is kept and "", "." and ".." are refused.
#pragma once

#include <string>

// The filename of the first Content-Disposition line of the raw header
// text (header name in any case), as UTF-8, without quotation marks or a
// trailing ";"; empty when there is none or it is refused.
std::wstring FileNameFromDisposition(const std::string& headers);
// The last path element of the decoded address; empty for an address of
// 260 characters or more, or a refused name.
std::wstring FileNameFromUrl(const std::string& url);
