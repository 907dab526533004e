// The in-process converter front end: one call converts the picture (or the
// folder of pictures) named in a command-line style argument vector through
// the converter library, printing its progress to standard output.
#pragma once

#include <string>

#include "converter/ConverterArguments.h"

// argv: the 11 wide strings of ConverterArgv (entry 0, the program path, is
// never read). Only "-i"/"--input", "-o"/"--output" and "--model-dir" and the
// listing switches are taken from it; the noise level and the scale ratio come
// from their own parameters, and modelDir is the model folder unless the
// vector names another one.
// Returns the last conversion's result (1 converted, 0 failed), or 0 for a
// listing switch, a converter that cannot be initialised or any error that
// ends the run (its text goes to standard error). No exception leaves it.
// Out-of-range options end the process with status -1; the defaults used by
// the program never are.
int ConverterMain(const ConverterArgv& argv, int noiseLevel, double scaleRatio,
                  const std::wstring& modelDir);

// The file system's reason (an errno) why the calling thread's last
// conversion could not write its result: a full disk, no permission. 0 when
// it wrote it or failed for another reason.
int ConverterLastWriteErrno();
// Set by the run when a conversion ends; a front end standing in for
// ConverterMain reports through it too.
void SetConverterLastWriteErrno(int error);
