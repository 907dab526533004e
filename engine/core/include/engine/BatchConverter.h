// The batch: walks the picture store in list order on the batch thread,
// converts each picture into a unique output file and reports every step to
// the main window.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/ConvertSettings.h"
#include "soui/SString.h"

class ThumbnailStore;
struct PictureItem;
struct IEngineHost;

// Name of the output subfolder: the product title.
#define OUTPUT_SUBFOLDER_NAME L"Orvalo图片无损放大器"

class BatchConverter {
 public:
  void Start();
  void Stop();
  // Returns the number of pictures converted. Batch thread only.
  int32_t Run(ConvertSettings settings);

  ThumbnailStore* store = nullptr;
  std::atomic<bool> running{false};
  // Told every output path built; may be null.
  IEngineHost* host = nullptr;

 private:
  // One picture with its messages; true when it was converted and is still
  // listed. Its index in the messages is its place in the list at the time.
  bool ConvertOne(PictureItem& item, const ConvertSettings& settings);
};

// Converts one picture through the converter front end; false when the
// source is missing, the front end reports failure or anything throws.
bool ConvertOnePicture(const SOUI::SStringW& sourcePath, const SOUI::SStringW& outputPath,
                       int32_t noiseLevel, double scaleRatio, const SOUI::SStringW& modelFolder);
