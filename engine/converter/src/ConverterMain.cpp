#include "converter/ConverterMain.h"

#include <exception>

#include "converter/ConverterOptionTable.h"
#include "converter/ConverterRun.h"
#include "converter/ConverterSettings.h"
#include "converter/ConverterText.h"
#include "converter/ProcessorList.h"
#include "w2xc/w2xconv.h"

namespace {

// Per thread: every conversion runs wholly on its caller's thread.
thread_local int t_lastWriteErrno = 0;

}  // namespace

int ConverterLastWriteErrno() { return t_lastWriteErrno; }

void SetConverterLastWriteErrno(int error) { t_lastWriteErrno = error; }

int ConverterMain(const ConverterArgv& argv, int noiseLevel, double scaleRatio,
                  const std::wstring& modelDir) {
  // Only the --model-dir option's default; the lossy conversion cannot fail,
  // so a model folder the code page cannot hold still converts.
  const std::string modelDirDefault = ToAnsiLossy(modelDir);
  SetConverterLastWriteErrno(0);
  W2XConv* converter = nullptr;
  try {
    const ConverterArguments args = PreScanArguments(argv, modelDir);
    if (args.listing == ConverterListing::Processors) {
      ListProcessors();
      return 0;
    }
    if (args.listing == ConverterListing::Formats) return 0;

    ConverterOptionTable table(noiseLevel, scaleRatio, modelDirDefault);
    ValidateOptionsOrExit(table);
    const ConverterSettings settings = ComputeSettings(table, args);
    return RunConversion(settings, converter);
  } catch (const std::exception& e) {
    WriteStderr(std::string(e.what()) + "\n");
  } catch (...) {
  }
  if (converter) w2xconv_fini(converter);
  return 0;
}
