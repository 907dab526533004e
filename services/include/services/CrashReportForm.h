// The crash report's form: four keys in key order, UTF-8 values, written as
// key=value pairs joined by "&".
#pragma once

#include <map>
#include <string>

// "exception" (the crash text, ANSI, made UTF-8), "mcode", "uid" and
// "vform" from the account module. A null crash text sends an empty value.
std::map<std::string, std::string> CrashReportForm(const char* crashText);

// Only what would change the form on its way through the server's parser
// is escaped: "%" (an escape), "&" (the next pair), "=" (a second key-value
// split to some parsers) and "+" (a blank). Everything else, line breaks and
// non-ASCII bytes included, goes as it is.
std::string EscapeFormValue(const std::string& value);

std::string CrashReportBody(const std::map<std::string, std::string>& form);
