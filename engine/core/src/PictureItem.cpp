// Picture item construction and the extension test.
#include "engine/PictureItem.h"

#include "foundation/ProgramPaths.h"
#include "foundation/ValueText.h"
#include "soui/SString.h"

using SOUI::SStringW;

// Lower-cases the text after the last dot: "a.PNG" gives "png", "x.tar.GZ" gives "gz". A name
// without a dot gives an empty text.
SStringW LowerExtensionOf(const SStringW& fileName) {
  int dot = fileName.ReverseFind(L'.');
  if (dot < 0) return SStringW();
  SStringW ext = fileName.Mid(dot + 1);
  ext.MakeLower();
  return ext;
}

// Compares exactly against four lower-case names, so "JPG" must be lowered first.
bool IsSupportedExtension(const SStringW& lowerExt) {
  return lowerExt == L"jpg" || lowerExt == L"jpeg" || lowerExt == L"png" || lowerExt == L"bmp";
}

// An unsupported name sets only fileName and supported; the paths stay empty.
PictureItem::PictureItem(const SStringW& source, const SStringW& tempFolder) {
  fileName = source.Mid(source.ReverseFind(L'/') + 1);
  SStringW ext = LowerExtensionOf(fileName);
  if (!IsSupportedExtension(ext)) {
    supported = false;
    return;
  }
  sourcePath = source;
  outputPath = fileName;
  extension = ext;
  outputExtension = extension;
  isPng = extension == L"png" ? 1 : 0;
  // Preview number first, then the work-file number: they are consecutive.
  SStringW previewId = GetNextIdText();
  previewPath = GetPreviewDir();
  // With ids "7" and "8" and the extension png, the preview is <preview dir>7.png and the work
  // file is <tempFolder>8.png.
  previewPath.AppendFormat(L"%s.%s", previewId.c_str(), extension.c_str());
  SStringW tempId = GetNextIdText();
  tempPath = tempFolder;
  tempPath.AppendFormat(L"%s.", tempId.c_str());
  tempPath += extension;
  supported = true;
  infoLoaded = false;
}

// Recomputes support from fileName and stores the answer in the item.
bool PictureItem::CheckExtension() {
  supported = IsSupportedExtension(LowerExtensionOf(fileName));
  return supported;
}
