// What a batch does: output folder, noise level, enlargement, model folder,
// and the paths of the picture selected in the list.
#pragma once

#include <cstdint>

#include "soui/SString.h"

struct ConvertSettings {
  SOUI::SStringW selectedSource;
  SOUI::SStringW selectedPreview;
  int32_t reserved = 0;
  SOUI::SStringW outputFolder;
  int32_t noiseLevel = -1;  // -1 none, 0..3 the converter's levels
  double scaleRatio = 1.0;  // 1.0 .. 4.0 in steps of 0.5
  SOUI::SStringW modelFolder;

  ConvertSettings();
  ConvertSettings(const ConvertSettings&) = default;
  ConvertSettings& operator=(const ConvertSettings&) = default;

  bool operator==(const ConvertSettings& other) const;
};
