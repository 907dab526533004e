// Tests only: the stand-in for the converter of engine/BatchConverter.h.
// Product code may not include this header, only the module's own sources that
// define these (see cmake/LayerCheck.cmake).
#pragma once

#include <functional>
#include <string>

#include "converter/ConverterArguments.h"

// The front end ConvertOnePicture calls. Tests put a stand-in here; an empty
// function restores the real ConverterMain.
using ConverterMainFunction =
    std::function<int(const ConverterArgv& argv, int noiseLevel, double scaleRatio,
                      const std::wstring& modelDir)>;
void SetConverterMainFunction(ConverterMainFunction fn);
