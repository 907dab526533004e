/*
 * Turns an input file and an output location into the output file path. "auto" or an empty
 * location puts the name beside the input. A location ending in a separator is a folder that is
 * created if missing and receives the input's file name. Anything else is a file path that gets
 * the format's extension unless its last component already has a dot. namingFlags decide whether
 * the postfix is added and whether the input's subfolders below originPath are repeated.
 */
#include "converter/OutputLocation.h"

#include <filesystem>

#include "converter/ConversionOptions.h"
#include "converter/ConverterText.h"

namespace {

constexpr const wchar_t* kSeparators = L"/\\";

bool EndsWithSeparator(const std::wstring& text) {
  return !text.empty() && (text.back() == L'/' || text.back() == L'\\');
}

// Everything from the last '.' of the whole path removed (the dot may belong
// to a folder; that is how automatic names have always been formed).
std::wstring WithoutLastDot(std::wstring path) {
  // For example, "dir.v2/photo" becomes "dir".
  const size_t dot = path.rfind(L'.');
  if (dot != std::wstring::npos) path.erase(dot);
  return path;
}

std::wstring AutoName(const std::wstring& inputFile, const std::wstring& postfix,
                      const std::wstring& outputFormat, int namingFlags) {
  std::wstring name = WithoutLastDot(inputFile);
  // With kNamingAuto, "/in/cat.jpg", postfix "_x2" and format "png" give "/in/cat_x2.png"; without
  // it the postfix is left out.
  if (namingFlags & kNamingAuto) name += postfix;
  return name + L"." + outputFormat;
}

std::wstring InFolder(const std::wstring& originPath, const std::wstring& inputFile,
                      std::wstring folder, const std::wstring& postfix,
                      const std::wstring& outputFormat, int namingFlags) {
  if ((namingFlags & kNamingSubdirs) && inputFile.find(originPath) != std::wstring::npos) {
    // With origin "/pics" and input "/pics/a/b/c.jpg", below is "a/b/c.jpg", cut after its last
    // separator to "a/b/" and appended to the folder. A file directly in the origin adds nothing.
    std::wstring below = originPath.size() + 1 <= inputFile.size()
                             ? inputFile.substr(originPath.size() + 1)
                             : std::wstring();
    const size_t separator = below.find_last_of(kSeparators);
    below = separator == std::wstring::npos ? std::wstring() : below.substr(0, separator + 1);
    folder += below;
  }
  const std::filesystem::path folderPath = ToFsPath(folder);
  // create_directories is called without an error_code, so a failure throws out of this function.
  if (!std::filesystem::is_directory(folderPath)) std::filesystem::create_directories(folderPath);

  std::wstring name = (namingFlags & kNamingAuto)
                          ? AutoName(inputFile, postfix, outputFormat, namingFlags)
                          : WithoutLastDot(inputFile) + L"." + outputFormat;
  const size_t separator = name.find_last_of(kSeparators);
  // Only the file-name part is kept, so the input's own folders reach the result only through the
  // subfolder step.
  if (separator != std::wstring::npos) name.erase(0, separator + 1);
  return folder + name;
}

}  // namespace

std::wstring generate_output_location(std::wstring originPath, std::wstring inputFile,
                                      std::wstring outputLocation, std::wstring postfix,
                                      std::wstring outputFormat, int namingFlags) {
  // Nothing names an empty location; it is taken as "auto" rather than as a
  // file called ".png" in the current folder.
  if (outputLocation == L"auto" || outputLocation.empty()) return AutoName(inputFile, postfix, outputFormat, namingFlags);
  if (EndsWithSeparator(outputLocation))
    return InFolder(originPath, inputFile, outputLocation, postfix, outputFormat, namingFlags);

  const size_t dot = outputLocation.rfind(L'.');
  const size_t separator = outputLocation.find_last_of(kSeparators);
  // A dot before the last separator belongs to a folder, so "out.d/result" still gets ".png"
  // appended.
  const bool dotInFileName =
      dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator);
  if (!dotInFileName) outputLocation += L"." + outputFormat;
  return outputLocation;
}
