/*
 * Carries out one conversion run. It opens a converter handle, loads the models for the noise
 * level, gathers the input files into a queue and converts each file in turn, printing progress
 * lines and a closing summary. The handle is passed back through the reference parameter so that
 * ConverterMain can release it when a throw leaves the run; on the normal way out it is released
 * and nulled here. One ConversionOptions object, built from the settings, serves every file. The
 * counters filled while queueing and converting feed the summary.
 */
#include "converter/ConverterRun.h"

#include <deque>
#include <exception>
#include <filesystem>
#include <system_error>

#include "converter/ConversionOptions.h"
#include "converter/ConvertFile.h"
#include "converter/ConverterClock.h"
#include "converter/ConverterMain.h"
#include "converter/ConverterReport.h"
#include "converter/ConverterText.h"
#include "converter/OutputLocation.h"
#include "converter/SupportedFormats.h"
#include "w2xc/w2xconv.h"

namespace {

// processed counts every queued file reached, including those skipped by resume. The two skip
// counters are summed into the summary's skipped figure.
struct Counters {
  int processed = 0;
  int skippedExisting = 0;
  int skippedExtension = 0;
  int errored = 0;
};

W2XConv* InitConverter(const ConverterSettings& s) {
  unsigned int count = 0;
  // This call is made only for the processor count. A processor index is used only when it is in
  // range; -1, any other negative value (huge once cast to unsigned) and too large an index fall
  // back to the GPU-mode initialiser.
  w2xconv_get_processor_list(&count);
  const int tta = s.tta ? 1 : 0;
  if (s.processor != -1 && static_cast<unsigned int>(s.processor) < count)
    return w2xconv_init_with_processor_and_tta(s.processor, s.jobs, s.logLevel, tta);
  return w2xconv_init_with_tta(s.gpuMode, s.jobs, s.logLevel, tta);
}

void PrintProcessor(const W2XConv& converter) {
  // The target processor is dereferenced without a check. A type other than the three listed
  // prints nothing.
  const W2XConvProcessor& p = *converter.target_processor;
  const char* label = p.type == W2XCONV_PROC_HOST     ? "CPU"
                      : p.type == W2XCONV_PROC_CUDA   ? "CUDA"
                      : p.type == W2XCONV_PROC_OPENCL ? "OpenCL"
                                                      : nullptr;
  if (label) WriteStdout(std::string(label) + ": " + p.dev_name + "\n");
}

void AddFolderEntry(const std::filesystem::directory_entry& entry, const ConverterSettings& s,
                    std::deque<std::wstring>& queue, Counters& counters) {
  // Only directories are dropped; every other entry is judged by its extension alone.
  if (entry.is_directory()) return;
  // Narrow text is ANSI text, like the file name printed beside it.
  const std::string extension = ToAnsiLossy(FromFsPath(entry.path().extension()));
  if (IsSupportedExtension(extension)) {
    queue.push_back(FromFsPath(entry.path()));
    return;
  }
  if (s.logLevel >= 1)
    WriteStdout("Skipping file '" + ToAnsiLossy(FromFsPath(entry.path().filename())) +
                "' for having an unsupported file extension (" + extension + ")\n");
  // Files skipped for their extension are counted even at log level 0, when nothing is printed.
  ++counters.skippedExtension;
}

// Folders are walked in the order the file system lists them; links to
// folders are not followed.
std::deque<std::wstring> FillQueue(const ConverterSettings& s, Counters& counters) {
  std::deque<std::wstring> queue;
  // A single-file input is queued as given, without an extension check.
  if (!s.inputIsFolder) {
    queue.push_back(s.input);
    return queue;
  }
  if (s.logLevel >= 1)
    WriteStdout("We're going to be operating in a directory. dir:" +
                ToAnsiLossy(AbsolutePath(s.input)) + "\n");
  const std::filesystem::path folder = ToFsPath(s.input);
  if (s.recursive) {
    // The iterators throw filesystem_error on a folder they cannot open, and that exception leaves
    // the run for ConverterMain's handler.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      AddFolderEntry(entry, s, queue, counters);
  } else {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      AddFolderEntry(entry, s, queue, counters);
  }
  return queue;
}

// The absolute path, shown relative to the input folder when it lies below it.
std::string DisplayName(const std::wstring& absolutePath, const ConverterSettings& s) {
  std::string name = ToAnsiLossy(absolutePath);
  if (!s.inputIsFolder) return name;
  const std::string folder = ToAnsiLossy(s.originPath);
  // find matches anywhere in the name, not only at its start. The extra 1 drops the separator
  // after the folder; for example, folder "/p" and name "/p/a.png" leave "a.png". The size test
  // keeps the erase within the name.
  const size_t at = name.find(folder);
  if (at != std::string::npos && at + folder.size() + 1 <= name.size())
    name.erase(0, at + folder.size() + 1);
  return name;
}

}  // namespace

int RunConversion(const ConverterSettings& s, W2XConv*& converter) {
  // When the initialiser returns null, the run returns 0 without loading models or printing
  // anything.
  converter = InitConverter(s);
  if (!converter) return 0;

  // writeParams points into the settings, which outlive the options.
  const ConversionOptions options(s.mode, s.noiseLevel, s.scaleRatio, s.blockSize, converter,
                                  s.writeParams.data(), s.originPath, s.outputFormat,
                                  s.namingFlags);
  const double start = GetSeconds();
  if (s.logLevel >= 1) PrintProcessor(*converter);

  // A load failure throws while converter is still set, so the caller releases the handle.
  if (w2xconv_load_model(s.noiseLevel, converter, s.modelDir.c_str()) != 0)
    ThrowConverterError(converter);

  Counters counters;
  const std::deque<std::wstring> queue = FillQueue(s, counters);
  const int fileCount = static_cast<int>(queue.size());
  int result = 0;
  double average = 0;

  for (const std::wstring& file : queue) {
    // The counter is incremented before the resume check, so skipped files also advance the
    // "[n/N]" shown.
    ++counters.processed;
    const std::wstring absolute = AbsolutePath(file);
    const std::wstring destination =
        generate_output_location(options.originPath, absolute, s.output, options.postfix,
                                 options.outputFormat, options.namingFlags);

    std::error_code error;
    // This exists overload does not throw: a destination that cannot be checked counts as missing,
    // and the file is converted.
    if (s.resume && std::filesystem::exists(ToFsPath(destination), error)) {
      if (s.logLevel >= 1)
        WriteStdout("Skipped " + ToAnsiLossy(file) + ", existing output with --resume flag\n");
      ++counters.skippedExisting;
      continue;
    }

    const double fileStart = GetSeconds();
    if (s.logLevel >= 1)
      WriteStdout(FormatClassic("Processing file [%d/%d] \"%s\":%s", counters.processed, fileCount,
                                DisplayName(absolute, s).c_str(),
                                s.logLevel >= 2 ? "\n" : " "));

    // The errno is cleared for each file, so the value left behind belongs only to the last file.
    SetConverterLastWriteErrno(0);
    try {
      // ConvertFile throws instead of returning false, so result becomes 1 here only on success.
      result = ConvertFile(options, file, destination) ? 1 : 0;
    } catch (const std::exception& e) {
      // The library's reason (a damaged picture, a full disk) is the one
      // thing that tells the user what to do about the file.
      result = 0;
      SetConverterLastWriteErrno(w2xconv_last_write_errno(converter));
      ++counters.errored;
      WriteStdout(std::string(e.what()) + "\n");
    }

    if (s.logLevel >= 1) {
      const double now = GetSeconds();
      const double total = now - start;
      // The first timing sets average to the whole elapsed time; later ones divide by the files
      // not skipped by resume. For example, 2 s after the first file gives 2, and 5 s after the
      // second gives 2.5, so remaining becomes 2.5 times the files left.
      average = average > 0 ? total / (counters.processed - counters.skippedExisting) : total;
      const double remaining = average * (fileCount - counters.processed);
      WriteStdout(TimingLine(total, remaining, now - fileStart, average));
    }
  }

  if (s.logLevel >= 1) {
    RunSummary summary;
    summary.processed = counters.processed;
    summary.logLevel = s.logLevel;
    summary.total = GetSeconds() - start;
    // filter_sec and flops are the library's totals for this handle.
    summary.filterSeconds = converter->filter_sec;
    summary.skipped = counters.skippedExisting + counters.skippedExtension;
    summary.errored = counters.errored;
    summary.gigaOperations = converter->flops / 1e9;
    WriteStdout(SummaryLine(summary));
  }

  // The handle is released and nulled here so that the caller does not release it a second time.
  w2xconv_fini(converter);
  converter = nullptr;
  return result;
}
