// The conversion run of one ConverterMain call: converter library set-up,
// model loading, the file walk, one conversion per file and the progress lines.
#pragma once

#include "converter/ConverterSettings.h"

struct W2XConv;

// Returns the last file's result (1 converted, 0 failed), 0 when nothing was
// converted or the converter could not be initialised. `converter` holds the
// handle while it is live, so that the caller can release it when this throws;
// it is released here, and reset, on the normal way out.
int RunConversion(const ConverterSettings& settings, W2XConv*& converter);
