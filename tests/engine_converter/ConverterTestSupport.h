// Small helpers shared by the converter front end's tests.
#pragma once

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "converter/ConverterArguments.h"

// A test's own folder (see TempDir) seen through std::filesystem paths.
class TempFolder {
 public:
  const std::filesystem::path& path() const { return path_; }
  std::wstring wide(const std::string& name = "") const {
    return (name.empty() ? path_ : path_ / name).wstring();
  }
  void touch(const std::string& name) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name) << "x";
  }

 private:
  TempDir dir_;  // made before path_ names it
  std::filesystem::path path_{dir_.path()};
};

// The vector the batch converter passes.
inline ConverterArgv BatchArgv(const std::wstring& input, const std::wstring& output,
                               const std::wstring& modelDir, const std::wstring& noise = L"1",
                               const std::wstring& scale = L"2.000000") {
  return {L"/opt/lumivex/Lumivex", L"-i", input, L"-o", output, L"--model-dir", modelDir,
          L"--noise-level", noise, L"--scale-ratio", scale};
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Builds the locale <language>.<charmap> into the folder and makes it the
// process locale; false when this machine cannot build it. The caller goes
// back with std::setlocale(LC_ALL, "C") and unsetenv("LOCPATH").
inline bool UseBuiltLocale(const TempFolder& folder, const std::string& language,
                           const std::string& charmap) {
  const std::string name = language + "." + charmap;
  const std::string command = "localedef -i " + language + " -f " + charmap + " '" +
                              folder.path().string() + "/" + name + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  setenv("LOCPATH", folder.path().c_str(), 1);
  return std::setlocale(LC_ALL, name.c_str()) != nullptr;
}
