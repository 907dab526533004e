/*
 * An extension is supported only if, after one leading dot is dropped and the text is upper-cased,
 * it is a key whose value is true.
 */
#include "converter/SupportedFormats.h"

#include <cctype>

#include "converter/ConverterText.h"

// A false value counts the same as a missing key: the extension is refused.
const std::map<std::string, bool> SupportedFormats = {
    {"BMP", true},  {"DIB", true},  {"JPEG", true}, {"JPG", true},  {"JPE", true},
    {"PNG", true},  {"WEBP", true}, {"PBM", true},  {"PGM", true},  {"PPM", true},
    {"PXM", true},  {"PNM", true},  {"SR", true},   {"RAS", true},  {"TIF", true},
    {"TIFF", true}, {"EXR", true},  {"HDR", true},  {"PIC", true},  {"JP2", false},
};

bool IsSupportedExtension(std::string extension) {
  if (extension.empty()) return false;
  if (extension.front() == '.') extension.erase(0, 1);
  // The cast to unsigned char keeps toupper defined for bytes above 0x7F.
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto found = SupportedFormats.find(extension);
  return found != SupportedFormats.end() && found->second;
}

bool IsSupportedExtension(std::wstring extension) {
  if (extension.empty()) return false;
  if (extension.front() == L'.') extension.erase(0, 1);
  if (extension.empty()) return false;
  // The wide text goes through ToAnsiLossy, and an empty result from it is refused by the narrow
  // overload.
  return IsSupportedExtension(ToAnsiLossy(extension));
}
