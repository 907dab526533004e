// How the destination of one input file is named.
#pragma once

#include <string>

// originPath: the absolute input path without a trailing separator.
// inputFile: the input file made absolute.
// outputLocation: "auto" or empty (named after the input, beside it), a folder (ends in
// '/' or '\\'; created when missing) or a file name (an extension is added when
// it has none).
// namingFlags: kNamingAuto adds the postfix, kNamingSubdirs reproduces the
// input's sub-folder below originPath under the output folder.
// Throws std::filesystem::filesystem_error when an output folder cannot be created.
std::wstring generate_output_location(std::wstring originPath, std::wstring inputFile,
                                      std::wstring outputLocation, std::wstring postfix,
                                      std::wstring outputFormat, int namingFlags);
