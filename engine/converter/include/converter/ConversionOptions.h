// What every file conversion of one ConverterMain call receives (by value).
#pragma once

#include <string>

struct W2XConv;

// Mode bits.
constexpr int kModeNoise = 1;
constexpr int kModeScale = 2;
// Naming flags.
constexpr int kNamingAuto = 1;
constexpr int kNamingSubdirs = 2;

struct ConversionOptions {
  int mode;
  int noiseLevel;
  double scaleRatio;
  int blockSize;
  W2XConv* converter;     // not owned; lives as long as the call
  const int* writeParams; // six ints, not owned; lives as long as the call
  std::wstring postfix;
  std::wstring originPath;
  std::wstring outputFormat;
  int namingFlags;

  // Builds the postfix from the mode, the noise level, the scale ratio and the
  // converter's augmentation flag, e.g. "_[L1][x2.00]".
  ConversionOptions(int mode, int noiseLevel, double scaleRatio, int blockSize, W2XConv* converter,
                    const int* writeParams, std::wstring originPath, std::wstring outputFormat,
                    int namingFlags);
};
