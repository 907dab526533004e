// One picture of the list: its source path (the key of every lookup), names,
// work and preview files, size and preview bitmap.
#pragma once

#include <cstdint>

#include "soui/IBitmap.h"
#include "soui/SString.h"

struct ConvertSettings;

struct PictureItem {
  SOUI::SStringW tempPath;
  SOUI::SStringW sourcePath;
  SOUI::SStringW previewPath;
  SOUI::SStringW fileName;
  SOUI::SStringW extension;
  SOUI::SStringW outputPath;
  SOUI::SStringW outputExtension;
  SOUI::SStringW sizeText;
  int32_t fileSize = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  double aspectRatio = 0.0;
  bool supported = false;
  bool infoLoaded = false;
  // Why the last batch could not convert the picture, as the list shows it
  // ("失败：…"); empty when the converter itself failed or it succeeded.
  SOUI::SStringW failureText;
  int32_t isPng = 0;
  // Shared by every copy of the item; the last copy releases it.
  SOUI::SAutoRefPtr<SOUI::IBitmap> previewBitmap;
  double previewScale = 0.0;

  PictureItem() = default;
  // A copy shares the bitmap.
  PictureItem(const PictureItem&) = default;
  PictureItem& operator=(const PictureItem&) = default;
  // Fills the names and draws two consecutive numbers (preview, then work
  // file). tempFolder ends with its separator. An unsupported extension leaves
  // only fileName set and supported false.
  PictureItem(const SOUI::SStringW& sourcePath, const SOUI::SStringW& tempFolder);

  // Whether fileName ends in jpg, jpeg, png or bmp (any case); stored in
  // supported.
  bool CheckExtension();

  // Reads the picture's size, writes the preview and loads it as a bitmap.
  // Runs on worker threads; sends WM_SHOW_TIP when the picture is refused or
  // unreadable. Returns infoLoaded.
  bool LoadInfo();

  // The unique output path of this picture under the settings' output folder.
  SOUI::SStringW BuildOutputPath(ConvertSettings settings) const;
};

// Lower-case extension of a file name (text after its last dot), empty when
// it has none.
SOUI::SStringW LowerExtensionOf(const SOUI::SStringW& fileName);
// Whether a lower-case extension is one the program enlarges.
bool IsSupportedExtension(const SOUI::SStringW& lowerExt);
