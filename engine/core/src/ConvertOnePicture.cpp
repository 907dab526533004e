// One picture through the converter front end.
#include <mutex>
#include <string>
#include <utility>

#include "foundation/ProgramPaths.h"
#include "soui/SString.h"
#include "win32/files.h"
#include "engine/BatchConverter.h"
#include "engine/engine_testing.h"
#include "converter/ConverterMain.h"

using SOUI::SStringW;

namespace {

// Guards g_frontEnd, which SetConverterMainFunction can replace while pictures are being
// converted.
std::mutex g_frontEndMutex;
ConverterMainFunction g_frontEnd;

// Returns a copy taken under the lock, so a call that is running keeps its function even if
// another thread replaces it. An unset front end falls back to ConverterMain.
ConverterMainFunction CurrentFrontEnd() {
  std::lock_guard<std::mutex> lock(g_frontEndMutex);
  if (g_frontEnd) return g_frontEnd;
  return ConverterMain;
}

}  // namespace

// A value that tests false makes CurrentFrontEnd use ConverterMain again.
void SetConverterMainFunction(ConverterMainFunction fn) {
  std::lock_guard<std::mutex> lock(g_frontEndMutex);
  g_frontEnd = std::move(fn);
}

bool ConvertOnePicture(const SStringW& sourcePath, const SStringW& outputPath, int32_t noiseLevel,
                       double scaleRatio, const SStringW& modelFolder) {
  // The errno is reset before anything else, including the early return for a missing source.
  SetConverterLastWriteErrno(0);
  // A missing source fails without reaching the front end.
  if (!PathFileExistsW(sourcePath)) return false;
  SStringW noiseText;
  noiseText.Format(L"%d", noiseLevel);
  SStringW scaleText;
  scaleText.Format(L"%f", scaleRatio);
  // The argv is laid out like a command line: the program path, then flag and value pairs. Noise
  // prints as a plain integer; scale prints with six decimals, so 2.0 becomes "2.000000".
  const ConverterArgv argv = {
      std::wstring(GetAppExePath().c_str()), L"-i", sourcePath.c_str(), L"-o", outputPath.c_str(),
      L"--model-dir", modelFolder.c_str(), L"--noise-level", noiseText.c_str(),
      L"--scale-ratio", scaleText.c_str()};
  try {
    // Any nonzero result from the front end counts as success.
    return CurrentFrontEnd()(argv, noiseLevel, scaleRatio, std::wstring(modelFolder.c_str())) != 0;
  } catch (...) {
    // The front end lets nothing out; should anything arrive, the picture failed.
    return false;
  }
}
